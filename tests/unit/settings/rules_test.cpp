#include "settings/agingclamping.h"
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
    const std::tuple<QString, std::optional<QString>, std::optional<QString>> cases[] = {
        { u""_s, {}, {} },
        { u"\u00a0\u2028"_s, {}, {} },
        { u"xoxb-1-2-abc\n"_s, {}, kBotInApp },
        { u"  xapp-1-A1-2-abc  "_s, kAppInBot, {} },
        { u"xoxb-1 2-abc"_s, kSpaces, kSpaces },
        { u"xoxb-1\u00a02"_s, kSpaces, kSpaces },
        { u"xoxb-1-abc\nxoxb-1-abc"_s, kSpaces, kSpaces },
        { u"https://api.slack.com/apps/A1/oauth?xoxb-1-2"_s, kLinkBot, kLinkApp },
        { u"api.slack.com/apps/A1"_s, kLinkBot, kLinkApp },
        { u"slack://app?id=A1"_s, kLinkBot, kLinkApp },
        { u"API.SLACK.COM/apps"_s, kOtherInBot, kOtherInApp },
        { u"xoxp-1-2"_s, kUserInBot, kUserInApp },
        { u"XOXB-1-2"_s, kOtherInBot, kOtherInApp },
        { u"1-2-abc"_s, kOtherInBot, kOtherInApp },
        { QString(u"xoxb-\0x"_s), {}, kBotInApp },
    };
    for (const auto& [text, bot, app] : cases) {
        EXPECT_EQ(tokenValidationMessage(text, TokenField::bot), bot) << qPrintable(text);
        EXPECT_EQ(tokenValidationMessage(text, TokenField::app), app) << qPrintable(text);
    }
}

TEST(AgingClamping, EachSliderStaysWithinItsNeighbours)
{
    using Rule = AgingPolicy (*)(const AgingPolicy&, double);
    const std::tuple<const char*, Rule, AgingPolicy, double, AgingPolicy> cases[] = {
        { "fresh stops a minute below aging", withFreshMinutes, { 300, 900, 1800 }, 20,
            { 840, 900, 1800 } },
        { "fresh at least a minute", withFreshMinutes, { 300, 900, 1800 }, 0, { 60, 900, 1800 } },
        { "fresh fractional", withFreshMinutes, { 300, 900, 1800 }, 2.5, { 150, 900, 1800 } },
        { "aging stops a minute above fresh", withAgingMinutes, { 300, 900, 1800 }, 1,
            { 300, 360, 1800 } },
        { "aging at least two minutes", withAgingMinutes, { 60, 900, 1800 }, 1, { 60, 120, 1800 } },
        { "aging stops a minute below stale", withAgingMinutes, { 300, 900, 1800 }, 45,
            { 300, 1740, 1800 } },
        // Fresh and stale two minutes apart leave one aging value; the fresh side wins.
        { "aging squeezed", withAgingMinutes, { 300, 400, 420 }, 10, { 300, 360, 420 } },
        { "stale stops a minute above aging", withStaleMinutes, { 300, 900, 1800 }, 1,
            { 300, 900, 960 } },
        { "stale at least three minutes", withStaleMinutes, { 60, 120, 1800 }, 1,
            { 60, 120, 180 } },
        { "stale unbounded", withStaleMinutes, { 300, 900, 1800 }, 600, { 300, 900, 36000 } },
    };
    for (const auto& [name, rule, before, minutes, after] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rule(before, minutes), after);
    }
}
