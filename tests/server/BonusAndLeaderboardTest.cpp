// The reference operator's bonuses and leaderboard periods: claim answers that name their bonus, the
// development option that sets an account's place on the daily ladder, and the last period's board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/TempDir.hpp"
#include "server/Database.hpp"
#include "server/DevBonus.hpp"
#include "server/ServerHarness.hpp"

namespace {

using ludo::net::PvObject;
using ludo::server::Account;
using ludo::server::Database;
using ludo::server::DevBonus;
using ludo::server::testing::Client;
using ludo::server::testing::ServerHarness;

// The date is taken in UTC, so the result does not depend on the time zone of the machine that
// runs the test. "2026-12-23" needs eleven bytes with its terminator, which the sixteen of buf
// hold.
std::string utcDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

TEST(BonusClaimAnswerTest, EveryAnswerNamesTheBonusItIsAbout) {
    ServerHarness server;
    const std::string token = server.seed("claim@example.com", "secret-1", "Claim");
    Client c(server);
    ASSERT_TRUE(c.loginByToken(token));
    struct Case {
        int id;
        const char* status;
    };
    // Day 1 is today's (101); a second claim of it, another day's id and the video's (5) follow.
    const Case cases[] = {{101, "true"}, {101, "false"}, {104, "false"}, {5, "true"}, {5, "false"}};
    // The cases share one connection and one account, so their order counts: the second 101 is
    // refused because the first was paid, and likewise for the two 5s.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        // Answers to earlier cases carry the same command and stay in the event list, so the wait
        // below looks just at events from this index on.
        const std::size_t before = c.events.size();
        PvObject claim;
        claim.PutInt("id", k.id);
        c.pvs.sendRequest("BonusClaimRequest", claim);
        ASSERT_TRUE(c.until([&] {
            for (std::size_t i = before; i < c.events.size(); ++i)
                if (c.events[i].Command == "BonusClaimRequest") return true;
            return false;
        }));
        const auto& answer = *c.last("BonusClaimRequest");
        EXPECT_EQ(answer.Data().GetUtfString("status"), k.status);
        EXPECT_EQ(answer.Data().GetInt("id"), k.id);
    }
}

TEST(DevBonusTest, SetsTheLastDayAndDateOfAnAccountAndRefusesWhatIsNoSuchSpec) {
    Database db(":memory:");
    Account a;
    a.userName = "ann@example.com";
    ASSERT_TRUE(db.createAccount(a));
    // apply answers with an empty string on success and with some text when it refuses the spec.
    EXPECT_EQ(DevBonus::apply(db, "ann@example.com:8:2026-12-23"), "");
    auto got = db.accountByUserName("ann@example.com");
    EXPECT_EQ(got->bonusDay, 8);
    EXPECT_EQ(got->bonusDate, "2026-12-23");
    // This also leaves the day at 0, the value that the loop below expects to find untouched after
    // every refused spec.
    EXPECT_EQ(DevBonus::apply(db, "ann@example.com:0:"), "") << "an empty date: never claimed";
    EXPECT_EQ(db.accountByUserName("ann@example.com")->bonusDate, "");

    // Each spec breaks one thing: the day or the date is missing, the name is empty, the day is no
    // number or is negative, the date does not exist, has a short year or has text after it, or
    // the account is unknown.
    const char* bad[] = {"ann@example.com",
                         "ann@example.com:2",
                         ":2:2026-12-23",
                         "ann@example.com:x:2026-12-23",
                         "ann@example.com:-1:2026-12-23",
                         "ann@example.com:2:2026-02-30",
                         "ann@example.com:2:26-12-23",
                         "ann@example.com:2:2026-12-23T00",
                         "bob@example.com:2:2026-12-23"};
    for (const char* spec : bad) {
        EXPECT_NE(DevBonus::apply(db, spec), "") << spec;
        EXPECT_EQ(db.accountByUserName("ann@example.com")->bonusDay, 0) << spec;
    }
}

TEST(DevBonusTest, TheOptionOfTheServerProgramPutsASeededAccountOnTheLadder) {
    ludo::app::test::TempDir dir("ludo-dev-bonus");
    // The database is a file here, not ":memory:", because a separate process writes it and this
    // one reads it afterwards.
    const std::string database = (dir.path() / "server.sqlite").string();
    const std::string yesterday = utcDate(std::time(nullptr) - 86400);
    const std::string command =
        std::string(LUDO_BINARY_DIR) + "/server/ludo-server --database '" + database +
        "' --seed-account ann@example.com:secret-1:Ann --dev-bonus ann@example.com:8:" + yesterday +
        " --seed-only > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        // The inner block closes this handle before the program is started a second time on the
        // same file.
        Database db(database);
        auto a = db.accountByUserName("ann@example.com");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->bonusDay, 8);
        EXPECT_EQ(a->bonusDate, yesterday);
    }
    const std::string wrong = std::string(LUDO_BINARY_DIR) + "/server/ludo-server --database '" + database +
                              "' --dev-bonus nobody@example.com:1:" + yesterday +
                              " --seed-only > /dev/null 2>&1";
    // std::system gives a wait status, not the exit code, so the code has to be taken out with the
    // macros; an unknown account must end the program with 2.
    const int status = std::system(wrong.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(LeaderboardPeriodTest, TheLastBoardIsTheStandingsAtTheEndOfThePreviousWeek) {
    Database db(":memory:");
    std::time_t now = 1'766'584'800; // Wednesday 2025-12-24 14:00 UTC
    // The clock reads now by reference, so a later change of the variable moves the time of the
    // database.
    db.setClock([&] { return now; });
    const std::string week0 = db.currentPeriod();
    EXPECT_EQ(week0, "2025-W52");
    auto make = [&](const char* name, double amount) {
        Account a;
        a.userName = std::string(name) + "@example.com";
        a.fullName = name;
        a.image = "3";
        a.totalAmount = amount;
        return db.createAccount(a)->id;
    };
    const auto ann = make("Ann", 100), bob = make("Bob", 300), cid = make("Cid", 200);
    // The richest account of all is a bot, and no expected board below has it: boards leave bots
    // out.
    Account bot;
    bot.userName = "bot-1";
    bot.bot = true;
    bot.totalAmount = 5000;
    ASSERT_TRUE(db.createAccount(bot));
    ASSERT_TRUE(db.addBalance(ann, 500)); // same week: no board has ended
    EXPECT_EQ(db.lastLeaders().period, "");
    EXPECT_TRUE(db.lastLeaders().rows.empty());

    auto names = [](const std::vector<Account>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.fullName);
        return out;
    };
    // Next Tuesday: the first change of the week keeps last week's standings first.
    now += 6 * 86400;
    // The snapshot must be taken before this amount is added. Taken after it, Cid with 200 + 1000
    // = 1200 would lead the board of week 52; taken before, the order is Ann 600, Bob 300, Cid
    // 200.
    ASSERT_TRUE(db.addBalance(cid, 1000));
    auto last = db.lastLeaders();
    EXPECT_EQ(last.period, week0);
    EXPECT_EQ(names(last.rows), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    EXPECT_DOUBLE_EQ(last.rows[0].totalAmount, 600);
    EXPECT_EQ(names(db.leaders(Database::kLeaderboardRows)), (std::vector<std::string>{"Cid", "Ann", "Bob"}));
    (void)bob;

    // Two weeks on with nothing in between: the last board is the week just before this one, whose
    // standings are those the changes of two weeks ago left.
    now += 14 * 86400;
    // It is now Tuesday 2026-01-13. The last change fell in the week of 2025-12-30, yet the last
    // board must bear the week of 2026-01-06, which had no changes at all.
    db.rollLeaderboard();
    last = db.lastLeaders();
    EXPECT_EQ(last.period, Database::periodOf(now - 7 * 86400));
    EXPECT_NE(last.period, Database::periodOf(now - 14 * 86400));
    EXPECT_EQ(names(last.rows), (std::vector<std::string>{"Cid", "Ann", "Bob"}));
    EXPECT_DOUBLE_EQ(last.rows[0].totalAmount, 1200);
}

} // namespace
