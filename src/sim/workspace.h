#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace halyard::sim {

// The in-memory Slack workspace behind the simulated server: channels, users, bots and the messages
// of each channel with their reactions, and the answers of the Web API methods the program
// uses, shaped like Slack's.
class Workspace {
public:
    struct Channel {
        QString id;
        QString name;
        bool isPrivate = false;
        bool botIsMember = true;
    };

    struct Bot {
        QString id;
        QString name;
        QString appId;
    };

    struct Reaction {
        QString name;
        QStringList users;
    };

    using Params = QList<std::pair<QString, QString>>;

    QString teamId = QStringLiteral("T0FAKE");
    QString teamName = QStringLiteral("Fake Team");
    QString botUserId = QStringLiteral("U0BOT");
    QString botUserName = QStringLiteral("halyard");
    QString botId = QStringLiteral("B0BOT");
    QString appId = QStringLiteral("A0FAKE");
    QString botToken = QStringLiteral("xoxb-fake-bot-token");
    QString appToken = QStringLiteral("xapp-fake-app-token");

    void addChannel(const Channel& channel);
    // A users.info "user" object as Slack sends it; it must hold "id".
    void addUser(const QJsonObject& user);
    void addUser(const QString& id, const QString& name, const QString& realName = {},
        const QString& displayName = {});
    void addBot(const Bot& bot);

    // Stores a message in the channel (created when unknown) and returns its ts: the message's
    // own "ts" when it has one, else one second after the newest message of the workspace.
    // "type" defaults to "message".
    QString addMessage(const QString& channel, QJsonObject message);
    // False when there is no such message; a second reaction by the same user is ignored.
    bool addReaction(
        const QString& channel, const QString& ts, const QString& name, const QString& user);

    std::optional<Channel> channel(const QString& id) const;
    // A stored message with its reactions, as conversations.history lists it.
    std::optional<QJsonObject> message(const QString& channel, const QString& ts) const;
    QList<Reaction> reactions(const QString& channel, const QString& ts) const;

    // The JSON answer to one Web API call (apps.connections.open excepted, which the server
    // answers itself). `token` is the caller's; a wrong or missing one gets Slack's errors.
    QJsonObject handle(
        const QString& apiMethod, const Params& params, const std::optional<QString>& token);

    // Slack's error code for a missing or wrong token: apps.connections.open takes the
    // app-level token, every other method the bot token.
    std::optional<QString> tokenError(
        const QString& apiMethod, const std::optional<QString>& token) const;

private:
    struct StoredMessage {
        QString ts;
        QJsonObject fields;
        QList<Reaction> reactions;
    };

    QJsonObject toJson(const StoredMessage& message) const;
    StoredMessage* find(const QString& channel, const QString& ts);
    const StoredMessage* find(const QString& channel, const QString& ts) const;

    QJsonObject authTest() const;
    QJsonObject usersConversations(const Params& params) const;
    QJsonObject conversationsInfo(const Params& params) const;
    QJsonObject usersInfo(const Params& params) const;
    QJsonObject botsInfo(const Params& params) const;
    QJsonObject conversationsHistory(const Params& params) const;
    QJsonObject reactionsGet(const Params& params) const;
    QJsonObject reactionsAdd(const Params& params);

    QList<Channel> m_channels;
    QMap<QString, QJsonObject> m_users;
    QMap<QString, Bot> m_bots;
    QMap<QString, QList<StoredMessage>> m_messages; // per channel, oldest first
    QString m_newestTs;
};

// Slack's error answer: {"ok": false, "error": code}.
QJsonObject slackErrorBody(const QString& code);

} // namespace halyard::sim
