// halyard-sim: a small simulated Slack workspace on 127.0.0.1, so the program can be tried and
// demonstrated without a Slack account. Prints the Web API URL on standard output and serves
// until SIGINT or SIGTERM.

#include "sim/demoscenario.h"
#include "sim/slackserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using halyard::sim::DemoScenario;
using halyard::sim::SlackServer;

namespace {

// One bot alert at a time, taking turns over the watched channels, so alerts keep arriving.
void postAlert(SlackServer& slack, int n)
{
    static const QStringList channels { u"C0ALERTS"_s, u"C0DEPLOYS"_s, u"G0ONCALL"_s };
    static const QStringList texts {
        u"Disk usage above 90% on db-1"_s,
        u"Deploy of checkout-service finished"_s,
        u"Error rate of api-gateway above 5% for 5 minutes"_s,
        u"Certificate of status.example.com expires in 7 days"_s,
    };
    // Stamped now, so alerts age from the moment they arrive.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const QString ts = QString::number(ms / 1000) + u'.'
        + QString::number((ms % 1000) * 1000).rightJustified(6, u'0');
    slack.postMessage(channels[n % channels.size()],
        QJsonObject { { u"bot_id"_s, u"B0MONITOR"_s }, { u"username"_s, u"monitor"_s },
            { u"text"_s, texts[n % texts.size()] }, { u"ts"_s, ts } });
}

// Signals arrive through a descriptor the event loop watches, so quitting happens on the main
// thread and no handler runs inside Qt.
int watchTerminationSignals()
{
    sigset_t terminating;
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGINT);
    sigaddset(&terminating, SIGTERM);
    if (::sigprocmask(SIG_BLOCK, &terminating, nullptr) != 0)
        return -1;
    return ::signalfd(-1, &terminating, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts, so every thread inherits the blocked signals.
    const int signalFd = watchTerminationSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"halyard-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves a simulated Slack workspace on 127.0.0.1 and "
                                     u"prints its Web API URL. Tokens: xoxb-fake-bot-token "
                                     u"(bot) and xapp-fake-app-token (app-level)."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(
        u"port"_s, u"Port to listen on (default: any free one)."_s, u"port"_s, u"0"_s);
    const QCommandLineOption everyOption(u"every"_s,
        u"Seconds between bot alerts; 0 posts none (default: 30)."_s, u"seconds"_s, u"30"_s);
    const QCommandLineOption scenarioOption(u"scenario"_s,
        u"Play a lively workspace instead: alerts of several bots every 8 to 15 seconds with "
        u"the odd burst, some acknowledged by teammates a while later (--every is ignored)."_s);
    parser.addOptions({ portOption, everyOption, scenarioOption });
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool everyOk = false;
    const int every = parser.value(everyOption).toInt(&everyOk);
    if (!portOk || port > 65535 || !everyOk || every < 0) {
        err << "halyard-sim: --port takes 0 to 65535, --every a number of seconds" << Qt::endl;
        return 2;
    }
    if (signalFd < 0) {
        err << "halyard-sim: cannot watch for termination signals" << Qt::endl;
        return 1;
    }
    QSocketNotifier notifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [signalFd] {
        signalfd_siginfo info {};
        while (::read(signalFd, &info, sizeof info) > 0) { }
        QCoreApplication::quit();
    });

    SlackServer slack;
    DemoScenario::populate(slack.workspace());
    if (!slack.listen(quint16(port))) {
        err << "halyard-sim: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }

    QTimer alerts;
    int posted = 0;
    QObject::connect(&alerts, &QTimer::timeout, &slack, [&] { postAlert(slack, posted++); });
    DemoScenario scenario(slack);
    if (parser.isSet(scenarioOption))
        scenario.start();
    else if (every > 0)
        alerts.start(every * 1000);

    QTextStream(stdout) << slack.apiUrl().toString() << Qt::endl;
    err << "halyard-sim: bot token " << slack.workspace().botToken << ", app-level token "
        << slack.workspace().appToken << Qt::endl;
    const int status = QCoreApplication::exec();
    ::close(signalFd);
    return status;
}
