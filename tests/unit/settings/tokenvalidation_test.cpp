#include "settings/tokenvalidation.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace halyard;

namespace {

const QString kLinkBot
    = u"That looks like a link, not a token. Copy the token value itself — it starts with xoxb-."_s;
const QString kLinkApp
    = u"That looks like a link, not a token. Copy the token value itself — it starts with xapp-."_s;
const QString kSpaces = u"The token contains spaces — it looks like a partial or doubled copy. "
                        u"Re-copy the whole value."_s;
const QString kAppInBot = u"That's the App-Level Token — it goes in the field below. This field "
                          u"wants the Bot User OAuth Token (xoxb-…), from OAuth & Permissions."_s;
const QString kUserInBot = u"That's a user token. Halyard needs the Bot User OAuth Token (xoxb-…) "
                           u"— on OAuth & Permissions, copy the one under \"Bot User OAuth "
                           u"Token\"."_s;
const QString kOtherInBot
    = u"Slack bot tokens start with xoxb-. Double-check the copy from OAuth & Permissions."_s;
const QString kBotInApp = u"That's the Bot token — it goes in the field above. This field wants "
                          u"the App-Level Token (xapp-…), from Basic Information → App-Level "
                          u"Tokens."_s;
const QString kUserInApp = u"That's a user token. This field wants the App-Level Token (xapp-…), "
                           u"from Basic Information → App-Level Tokens."_s;
const QString kOtherInApp = u"App-Level Tokens start with xapp-. Double-check the copy from Basic "
                            u"Information → App-Level Tokens."_s;

} // namespace

TEST(TokenValidation, EveryMessageForBothFields)
{
    struct Case {
        QString text;
        std::optional<QString> bot;
        std::optional<QString> app;
    } cases[] = {
        { u""_s, {}, {} },
        { u"  \n\t \r\n"_s, {}, {} },
        { u"\u00a0\u2028"_s, {}, {} },
        { u"xoxb-1-2-abc\n"_s, {}, kBotInApp },
        { u"  xapp-1-A1-2-abc  "_s, kAppInBot, {} },
        { u"xoxb-1 2-abc"_s, kSpaces, kSpaces },
        { u"xoxb-1\t2"_s, kSpaces, kSpaces },
        { u"xoxb-1\u00a02"_s, kSpaces, kSpaces },
        { u"xoxb-1-abc\nxoxb-1-abc"_s, kSpaces, kSpaces },
        { u"https://api.slack.com/apps/A1/oauth?xoxb-1-2"_s, kLinkBot, kLinkApp },
        { u"api.slack.com/apps/A1"_s, kLinkBot, kLinkApp },
        { u"app.slack.com/apps/A1"_s, kLinkBot, kLinkApp },
        { u"myteam.slack.com/apps"_s, kLinkBot, kLinkApp },
        { u"slack://app?id=A1"_s, kLinkBot, kLinkApp },
        { u"API.SLACK.COM/apps"_s, kOtherInBot, kOtherInApp },
        { u"xoxp-1-2"_s, kUserInBot, kUserInApp },
        { u"xoxc-1-2"_s, kUserInBot, kUserInApp },
        { u"xoxd-1-2"_s, kUserInBot, kUserInApp },
        { u"XOXB-1-2"_s, kOtherInBot, kOtherInApp },
        { u"XAPP-1-2"_s, kOtherInBot, kOtherInApp },
        { u"xoxb"_s, kOtherInBot, kOtherInApp },
        { u"1-2-abc"_s, kOtherInBot, kOtherInApp },
        { QString(u"xoxb-\0x"_s), {}, kBotInApp },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokenValidationMessage(c.text, TokenField::bot), c.bot) << qPrintable(c.text);
        EXPECT_EQ(tokenValidationMessage(c.text, TokenField::app), c.app) << qPrintable(c.text);
    }
}
