// The lobby's bonus, leaderboard and support-chat screens end to end: the real `ludo` process on the
// headless backend, driven over its automation driver, against the reference operator.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverClient.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "server/DevBonus.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

constexpr const char* kBonus = "LobbyCanvas/DailyBonusView";
constexpr const char* kClaim = "LobbyCanvas/DailyBonusView/popUp/claimReward";
// The seventh item's label, which also names later days, such as Day 9 once the first week is
// over.
constexpr const char* kDayText = "LobbyCanvas/DailyBonusView/popUp/Day7/DayLabel";
constexpr const char* kChips = "LobbyCanvas/LobbyView/TopBar/Balance/chips";
constexpr const char* kMessage = "LobbyCanvas/MessageView/popUp/message";
constexpr const char* kCoins = "LobbyCanvas/LobbyView/rewardVideoOnLobbyView/getCoinsButton";
constexpr const char* kClock = "LobbyCanvas/LobbyView/rewardVideoOnLobbyView/ClockBadge/rewardText";
constexpr const char* kChat = "LobbyCanvas/SupportChatView/";

std::string day(int n) {
    return std::string(kBonus) + "/popUp/Day" + std::to_string(n);
}

// Goes by UTC, not by local time, so the result does not depend on the machine's time zone. The
// ten characters and the terminator fit the 16-byte buffer.
std::string utcDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

/// Seconds of a "h:m:ss" clock text; -1 when it is none.
int clockSeconds(const std::string& t) {
    // For example "0:3:00" gives 180. The -1 lies below the range tested, so an unreadable clock
    // fails the check.
    int h = 0, m = 0, s = 0;
    return std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

// One operator and one settings file serve a test, while client() may start several clients in
// turn. They share the data directory "client", so what one run stores, such as the sign-in token,
// is there for the next.
class LobbyScreensEndToEndTest : public ::testing::Test {
protected:
    // Must run before client() and before server_ is used. The settings are written last, since
    // they are made from the server object.
    void start(bool rewardedVideos = false) {
        auto c = server::testing::fastConfig();
        c.bots = false;
        c.rewardedVideos = rewardedVideos;
        server_ = std::make_unique<ServerHarness>(c, true);
        settings_ = writeSettings(dir_.path(), *server_);
    }
    // Returns a client that is in the lobby and shows as online, so a test can sign in at once.
    // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<DriverClient> client() {
        auto ludo = std::make_unique<DriverClient>(settings_, dir_.path() / "client");
        EXPECT_TRUE(ludo->waitScene("LobbyScene", 30));
        EXPECT_TRUE(ludo->waitShown("LobbyCanvas/LobbyView/TopBar/onlineindigator", true, 10));
        ludo->advance(1);
        return ludo;
    }
    /// The day items lit as today's (opaque white).
    std::vector<int> litDays(DriverClient& ludo) {
        // Returns the whole list, so a second lit item would fail a test as surely as none.
        std::vector<int> out;
        for (int d = 1; d <= 7; ++d)
            if (ludo.color(day(d)) == std::vector<std::int64_t>{255, 255, 255, 255}) out.push_back(d);
        return out;
    }

    // Declared first and so removed last, after the server is gone.
    TempDir dir_{"ludo-lobby-screens-e2e"};
    std::unique_ptr<ServerHarness> server_;
    std::filesystem::path settings_;
};

TEST_F(LobbyScreensEndToEndTest, DailyBonusClaimRaisesTheBalanceOnceAndTheOptionSetsDayThreeAndNine) {
    start();
    server_->seed("ann@example.com", "secret-1", "Ann");
    auto ludo = client();
    ASSERT_TRUE(ludo->logIn("ann@example.com", "secret-1"));
    ASSERT_TRUE(ludo->waitText(kChips, "100"));
    ASSERT_TRUE(ludo->waitShown(kBonus, true)) << "the offer opens the pop-up";
    ludo->advance(0.5);
    EXPECT_EQ(litDays(*ludo), std::vector<int>{1});
    EXPECT_EQ(ludo->text(day(1) + "/chipsText"), "+10");
    EXPECT_EQ(ludo->text(day(7) + "/chipsText"), "+100");
    // Empties the record of traffic, so the later net() holds just what followed, the claim
    // included.
    ludo->net();
    ASSERT_TRUE(ludo->click(kClaim));
    ASSERT_TRUE(ludo->waitText(kChips, "110")) << "the balance rises by day 1's amount";
    ASSERT_TRUE(ludo->waitShown(kBonus, false));
    auto claims = sentOf(ludo->net(), "BonusClaimRequest");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].at("param").at("id").to_number<int>(), 101);

    // The same day again: the operator refuses, and the pop-up lets the player try again.
    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/BottomBar/DailyBonus"));
    ASSERT_TRUE(ludo->waitShown(kBonus, true));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click(kClaim));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/MessageView", true));
    EXPECT_EQ(ludo->text(kMessage), "Come back tomorrow");
    // A refusal must leave the button usable and the balance as it was.
    EXPECT_TRUE(ludo->interactable(kClaim));
    EXPECT_EQ(ludo->text(kChips), "110");
    ludo->quit();

    // Day 3 and day 9 through the operator's development option; each start signs in by token.
    const std::string yesterday = utcDate(std::time(nullptr) - 86400);
    struct Case {
        int lastDay;
        int lit;
        const char* dayText;
    };
    // A last claimed day of 2 makes today day 3, with item 3 lit. After day 8 comes day 9, past
    // the seven items, so item 7 is lit and its label changes to Day 9.
    for (const Case c : {Case{2, 3, "Day 7"}, Case{8, 7, "Day 9"}}) {
        SCOPED_TRACE(c.lastDay + 1);
        ASSERT_EQ(server::DevBonus::apply(server_->db(),
                                          "ann@example.com:" + std::to_string(c.lastDay) + ":" + yesterday),
                  "");
        auto again = client();
        ASSERT_TRUE(again->waitText(kChips, "110")) << "signed in by the stored token";
        ASSERT_TRUE(again->waitShown(kBonus, true));
        again->advance(0.5);
        EXPECT_EQ(litDays(*again), std::vector<int>{c.lit});
        EXPECT_EQ(again->text(kDayText), c.dayText);
        // Stops at 6, since the amounts rise by 10 per day from +10 to +60, but day 7 gives 100.
        for (int d = 1; d <= 6; ++d)
            EXPECT_EQ(again->text(day(d) + "/chipsText"), "+" + std::to_string(d * 10));
        again->quit();
    }
}

// Follows one video from loading to the credit, then restarts the client in the middle of the 180
// s cool-down.
TEST_F(LobbyScreensEndToEndTest, ARewardedVideoIsCreditedOnceAndItsCoolDownSurvivesARestart) {
    start(/*rewardedVideos=*/true);
    server_->seed("ben@example.com", "secret-1", "Ben");
    auto ludo = client();
    ASSERT_TRUE(ludo->logIn("ben@example.com", "secret-1"));
    ASSERT_TRUE(ludo->waitText(kChips, "100"));
    ASSERT_TRUE(ludo->waitShown(kBonus, true));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click("LobbyCanvas/DailyBonusView/popUp/Header/closeButton"));
    ludo->advance(0.5);

    // The widget asked for a video; the network reports it loaded.
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/LobbyView/rewardVideoOnLobbyView", true));
    ASSERT_TRUE(ludo->injectAdvert("loaded"));
    ASSERT_TRUE(ludo->waitFor(kCoins, "interactable", true, 10));
    ludo->net();
    ludo->asked();
    ASSERT_TRUE(ludo->click(kCoins));
    // The cool-down starts with the tap: the clock shows three minutes before the video is
    // reported as earned.
    EXPECT_EQ(ludo->text(kClock), "0:3:00");
    EXPECT_FALSE(ludo->interactable(kCoins));
    bool showed = false;
    for (const auto& a : ludo->asked())
        showed |= a.at("service").as_string() == "adverts" && a.at("op").as_string() == "showRewarded";
    EXPECT_TRUE(showed);
    ASSERT_TRUE(ludo->injectAdvert("earned"));
    ASSERT_TRUE(ludo->waitText(kChips, "110")) << "the operator credits the video";
    auto claims = sentOf(ludo->net(), "BonusClaimRequest");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].at("param").at("id").to_number<int>(), 5);
    // Gives a delayed second claim time to show up.
    ludo->advance(2);
    EXPECT_TRUE(sentOf(ludo->net(), "BonusClaimRequest").empty()) << "exactly one claim";
    ludo->quit();

    // A minute later the program starts again: about two minutes are left.
    auto again = client();
    ASSERT_TRUE(again->waitText(kChips, "110"));
    again->advance(60);
    // 180 s minus the 60 s just advanced leaves at most 120; the lower bound of 100 allows for the
    // seconds spent on claiming and on starting again.
    const int left = clockSeconds(again->text(kClock));
    EXPECT_GE(left, 100);
    EXPECT_LE(left, 120);
    // The load report went to the earlier process. Without a new one the button could be off for
    // want of a video, and the cool-down would go untested.
    ASSERT_TRUE(again->injectAdvert("loaded"));
    // Ends 3 s before the cool-down does, and the next 6 s end 3 s after it: with 118 s left, at
    // 115 and 121.
    again->advance(left - 3);
    EXPECT_FALSE(again->interactable(kCoins)) << "still cooling down";
    again->advance(6); // the clock's last tick comes within two seconds of the end
    EXPECT_TRUE(again->interactable(kCoins)) << "usable again once three minutes of game time passed";
    EXPECT_FALSE(again->shown("LobbyCanvas/LobbyView/rewardVideoOnLobbyView/ClockBadge"));
    again->quit();
}

// The three players start with 100 chips; adding 400 to the second and 150 to the third makes 500
// and 250, so the expected order of second, third, first differs from the order of seeding.
TEST_F(LobbyScreensEndToEndTest, TheLeaderboardListsTheSeededPlayersInOrder) {
    start();
    server_->seed("ann@example.com", "secret-1", "Ann");
    const std::string bob = server_->seed("bob@example.com", "secret-1", "Bob");
    const std::string cid = server_->seed("cid@example.com", "secret-1", "Cid");
    ASSERT_TRUE(server_->db().addBalance(server_->db().accountByToken(bob)->id, 400));
    ASSERT_TRUE(server_->db().addBalance(server_->db().accountByToken(cid)->id, 150));
    auto ludo = client();
    ASSERT_TRUE(ludo->logIn("ann@example.com", "secret-1"));
    ASSERT_TRUE(ludo->waitText(kChips, "100"));
    ASSERT_TRUE(ludo->waitShown(kBonus, true));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click("LobbyCanvas/DailyBonusView/popUp/Header/closeButton"));
    ludo->advance(0.5);

    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/BottomBar/LeaderBoard"));
    const std::string rows = "LobbyCanvas/LeaderBoardView/popUp/List/Container/LeaderBoardItem";
    // The list comes from the operator, so the first row is awaited before the others are read.
    ASSERT_TRUE(ludo->waitText(rows + "1/name", "Bob"));
    ludo->advance(0.5);
    const char* names[] = {"Bob", "Cid", "Ann"};
    const char* amounts[] = {"500", "250", "100"};
    for (int i = 0; i < 3; ++i) {
        const std::string row = rows + std::to_string(i + 1);
        EXPECT_EQ(ludo->text(row + "/rank"), std::to_string(i + 1) + ".");
        EXPECT_EQ(ludo->text(row + "/name"), names[i]);
        EXPECT_EQ(ludo->text(row + "/amount"), amounts[i]);
    }
    EXPECT_FALSE(ludo->shown(rows + "4"));
    ASSERT_TRUE(ludo->click("LobbyCanvas/LeaderBoardView/popUp/lastTab"));
    ludo->advance(0.2);
    EXPECT_FALSE(ludo->shown(rows + "1")) << "no week has ended on a new operator";
    ludo->quit();
}

TEST_F(LobbyScreensEndToEndTest, SupportChatShowsBothSidesSendsNoBlanksAndKeepsTheTextWhenTheServerIsDown) {
    start();
    server_->seed("dev@example.com", "secret-1", "Dev");
    auto ludo = client();
    ASSERT_TRUE(ludo->logIn("dev@example.com", "secret-1"));
    ASSERT_TRUE(ludo->waitText(kChips, "100"));
    ASSERT_TRUE(ludo->waitShown(kBonus, true));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click("LobbyCanvas/DailyBonusView/popUp/Header/closeButton"));
    ludo->advance(0.5);

    ASSERT_TRUE(ludo->click("LobbyCanvas/LobbyView/TopBar/Settings"));
    ludo->advance(0.5);
    ASSERT_TRUE(ludo->click("LobbyCanvas/SettingView/popUp/supportChatButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/SupportChatView", true));
    ludo->net();
    ASSERT_TRUE(ludo->type(std::string(kChat) + "InputBar/messageIF", "hi"));
    ASSERT_TRUE(ludo->click(std::string(kChat) + "InputBar/sendButton"));
    const std::string list = std::string(kChat) + "Messages/Container/";
    // The reply is the second box, so waiting for it covers the message before it as well.
    ASSERT_TRUE(ludo->waitShown(list + "ChatBox2", true)) << "the player's message and the reply";
    ludo->advance(0.5);
    // The expected text includes the padding: a leading line break and, for the player's own
    // message, 30 trailing spaces.
    EXPECT_EQ(ludo->text(list + "ChatBox1/LeftBox/MessageText"), "\nhi" + std::string(30, ' '));
    EXPECT_EQ(ludo->color(list + "ChatBox1/LeftBox"), (std::vector<std::int64_t>{100, 240, 100, 255}));
    EXPECT_GT(ludo->x(list + "ChatBox1/LeftBox"), 0) << "the player's own bubble on the right";
    EXPECT_EQ(ludo->text(list + "ChatBox2/LeftBox/MessageText"),
              "\nThank you for writing to us. Our support team will answer here soon.");
    EXPECT_EQ(ludo->color(list + "ChatBox2/LeftBox"), (std::vector<std::int64_t>{255, 255, 255, 255}));
    EXPECT_LT(ludo->x(list + "ChatBox2/LeftBox"), 0) << "the operator's reply on the left";
    EXPECT_EQ(ludo->text(std::string(kChat) + "InputBar/messageIF"), "");

    ludo->net();
    // Three spaces are typed and sent, then half a second passes, so a request sent late would
    // still be in the record.
    ASSERT_TRUE(ludo->type(std::string(kChat) + "InputBar/messageIF", "   "));
    ASSERT_TRUE(ludo->click(std::string(kChat) + "InputBar/sendButton"));
    ludo->advance(0.5);
    EXPECT_TRUE(sentOf(ludo->net(), "SupportChatPushRequest").empty()) << "blanks send nothing";

    server_.reset(); // the operator goes away
    // Waits until the client itself shows the connection as lost, so that the send meets the
    // offline case and not a request broken halfway.
    ASSERT_TRUE(ludo->waitFor("LobbyCanvas/LobbyView/TopBar/onlineindigator", "sprite",
                              json::string("Ui/light-red"), 15));
    ASSERT_TRUE(ludo->type(std::string(kChat) + "InputBar/messageIF", "still there?"));
    ASSERT_TRUE(ludo->click(std::string(kChat) + "InputBar/sendButton"));
    ASSERT_TRUE(ludo->waitShown("LobbyCanvas/MessageView", true, 5));
    EXPECT_EQ(ludo->text(kMessage), "Connection lost \n Please check your Connection");
    // A delivered message clears the field, as checked above; one that could not be sent must stay
    // there for another try.
    EXPECT_EQ(ludo->text(std::string(kChat) + "InputBar/messageIF"), "still there?");
    ludo->quit();
}

} // namespace
} // namespace ludo::app::test
