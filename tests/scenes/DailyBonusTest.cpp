// The daily bonus pop-up in the real lobby scene, fed by a scripted game-server peer: which day is lit
// and claimed, the claim's answers, and the lobby's pending rewarded-video credit.
#include "lobby/DailyBonusView.hpp"

#include <string>
#include <vector>

#include "LobbyScreensFixture.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "lobby/DailyBonusItemView.hpp"

namespace {

using ludo::lobby::DailyBonusItemView;
using ludo::lobby::DailyBonusView;
namespace json = boost::json;

struct Entry {
    std::string name;
    int id;
    double cash;
};

json::object offer(int day, const std::vector<Entry>& entries, bool dailyBonus = true) {
    json::array list;
    for (const auto& e : entries)
        list.push_back(json::object{{"name", e.name}, {"id", e.id}, {"cash", e.cash}});
    return {{"list", list}, {"dailyBonus", dailyBonus}, {"day", day}};
}

/// The ladder of the reference operator, in order.
std::vector<Entry> ladder() {
    std::vector<Entry> out;
    const double cash[] = {10, 20, 30, 40, 50, 60, 100};
    for (int d = 1; d <= 7; ++d)
        out.push_back({"Day " + std::to_string(d), 100 + d, cash[d - 1]});
    return out;
}

class DailyBonusTest : public ludo::testsupport::LobbyScreensFixture {
protected:
    DailyBonusView& view() { return *DailyBonusView::instance; }
    DailyBonusItemView& item(int day) { return *view().dailyBonusItemView[day - 1]; }
    bool lit(int day) { return item(day).dailyBonusPanel->color == ludo::engine::Color::white(); }
    std::vector<int> litDays() {
        std::vector<int> out;
        for (int d = 1; d <= 7; ++d)
            if (lit(d)) out.push_back(d);
        return out;
    }
    void sendOffer(const json::object& o) {
        int heard = 0;
        auto sub =
            ludo::session::ServerManager::DailyBonusEventer.add([&](const ludo::net::PvObject&) { ++heard; });
        ASSERT_TRUE(push("DailyBonusEvent", o, [&] { return heard > 0; }));
        engine_->advance(0.5); // the pop-in
    }
    /// The claims the client sent, as their ids.
    std::vector<int> claims() {
        std::vector<int> out;
        for (auto& r : sentOf("BonusClaimRequest"))
            out.push_back(r.param.at("id").to_number<int>());
        return out;
    }
    /// The peer answers a claim; the client runs until the hub has raised it.
    ::testing::AssertionResult answer(const json::object& a) {
        int heard = 0;
        auto sub = ludo::session::ServerManager::BonusClaimResponseEventer.add(
            [&](const ludo::net::PvObject&) { ++heard; });
        return push("BonusClaimRequest", a, [&] { return heard > 0; });
    }
    int coins() {
        int n = 0;
        for (const auto& c : engine_->find("LobbyCanvas")->children())
            if (c->name() == "Coin") ++n;
        return n;
    }
};

TEST_F(DailyBonusTest, ItemNShowsDayNWhateverTheOrderAndOnlyTodayIsLitAndClaimed) {
    signIn(7, "Asha");
    // Shuffled, with entries that are no day of the ladder and a second "Day 2".
    std::vector<Entry> entries = {{"Day 5", 105, 50},  {"Weekly", 900, 999}, {"Day 3", 103, 30},
                                  {"Day 1", 101, 10},  {"Day 7", 107, 100},  {"Day 2", 102, 20},
                                  {"Day 8", 108, 800}, {"Day 2", 902, 222},  {"Day 6", 106, 60},
                                  {"Day 4", 104, 40}};
    sendOffer(offer(3, entries));
    ASSERT_TRUE(shown("DailyBonusView"));
    const char* amounts[] = {"+10", "+20", "+30", "+40", "+50", "+60", "+100"};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(item(d).chipsText->text, amounts[d - 1]) << "day " << d;
    EXPECT_EQ(litDays(), std::vector<int>{3});
    EXPECT_EQ(view().dayText->text, "Day 7") << "the day text changes only from day 7 on";
    (void)sent();
    ASSERT_TRUE(tap("DailyBonusView/popUp/claimReward"));
    EXPECT_FALSE(view().claimReward->interactable());
    ASSERT_FALSE(tap("DailyBonusView/popUp/claimReward")) << "a second press is refused";
    EXPECT_EQ(claims(), std::vector<int>{103}) << "one claim, with the id of \"Day 3\"";
}

TEST_F(DailyBonusTest, DayNineLightsTheSeventhDayNamesTheDayAndClaimsDaySeven) {
    signIn(7, "Asha");
    sendOffer(offer(9, ladder()));
    EXPECT_EQ(litDays(), std::vector<int>{7});
    EXPECT_EQ(view().dayText->text, "Day 9");
    (void)sent();
    ASSERT_TRUE(tap("DailyBonusView/popUp/claimReward"));
    EXPECT_EQ(claims(), std::vector<int>{107});
}

TEST_F(DailyBonusTest, EveryShowStartsFromCleanItems) {
    signIn(7, "Asha");
    sendOffer(offer(9, ladder()));
    ASSERT_TRUE(tap("DailyBonusView/popUp/Header/closeButton"));
    engine_->advance(0.5);
    ASSERT_FALSE(shown("DailyBonusView"));
    // The next day in the same run: only the new day is lit, and the day text is the template's again.
    sendOffer(offer(2, {{"Day 2", 102, 20}, {"Day 1", 101, 10}}));
    EXPECT_EQ(litDays(), std::vector<int>{2});
    EXPECT_EQ(view().dayText->text, "Day 7");
    EXPECT_EQ(item(7).chipsText->text, "") << "no entry for day 7 in this offer";
    EXPECT_EQ(item(1).chipsText->text, "+10");
}

TEST_F(DailyBonusTest, WithoutAnEntryForTodayOrAnyOfferTheClaimButtonIsDisabled) {
    signIn(7, "Asha");
    // Before any offer: the bonus button opens the pop-up with nothing to claim.
    ASSERT_TRUE(tap("LobbyView/BottomBar/DailyBonus"));
    engine_->advance(0.5);
    ASSERT_TRUE(shown("DailyBonusView"));
    EXPECT_FALSE(view().claimReward->interactable());
    EXPECT_TRUE(litDays().empty());
    ASSERT_TRUE(tap("DailyBonusView/popUp/Header/closeButton"));
    engine_->advance(0.5);

    // An offer for day 4 whose list lacks "Day 4": no stale id from the last offer goes out.
    sendOffer(offer(2, ladder()));
    ASSERT_TRUE(tap("DailyBonusView/popUp/Header/closeButton"));
    engine_->advance(0.5);
    std::vector<Entry> gap = ladder();
    gap.erase(gap.begin() + 3);
    sendOffer(offer(4, gap));
    EXPECT_FALSE(view().claimReward->interactable());
    (void)sent();
    EXPECT_FALSE(tap("DailyBonusView/popUp/claimReward"));
    EXPECT_TRUE(claims().empty());
}

TEST_F(DailyBonusTest, ThePopUpActsOnlyOnItsOwnClaimAndTheCoinsFlyOncePerClaim) {
    signIn(7, "Asha");
    sendOffer(offer(3, ladder()));
    // A video credit's answer while the pop-up is open and has claimed nothing: it stays open.
    ASSERT_TRUE(answer({{"status", true}, {"message", "Bonus credited"}, {"id", 5}}));
    EXPECT_EQ(coins(), 10);
    EXPECT_TRUE(shown("DailyBonusView"));
    engine_->advance(2); // the coins of the video land
    ASSERT_EQ(coins(), 0);
    // Nor does an answer that names no bonus (as older operators send) close it before it claimed.
    ASSERT_TRUE(answer({{"status", true}, {"message", "Bonus credited"}}));
    EXPECT_TRUE(shown("DailyBonusView"));
    engine_->advance(2);

    ASSERT_TRUE(tap("DailyBonusView/popUp/claimReward"));
    (void)sent();
    // The answer to another claim sent meanwhile (the video's) is not this pop-up's answer.
    ASSERT_TRUE(
        answer({{"status", false}, {"message", "Please wait before the next video reward"}, {"id", 5}}));
    EXPECT_TRUE(shown("DailyBonusView"));
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(view().claimReward->interactable());

    // A refusal of its own claim: the server's text, and the button again.
    ASSERT_TRUE(answer({{"status", false}, {"message", "Come back tomorrow"}, {"id", 103}}));
    EXPECT_EQ(message(), "Come back tomorrow");
    EXPECT_TRUE(view().claimReward->interactable());
    EXPECT_TRUE(shown("DailyBonusView"));
    ludo::ui::MessageView::instance->gameObject().setActive(false);

    ASSERT_TRUE(tap("DailyBonusView/popUp/claimReward"));
    ASSERT_TRUE(answer({{"status", true}, {"message", "Bonus credited"}, {"id", 103}}));
    engine_->advance(0.3);
    EXPECT_FALSE(shown("DailyBonusView")) << "hidden on success";
    EXPECT_EQ(coins(), 10) << "one flight of ten coins, not one per handler";
}

TEST_F(DailyBonusTest, OnlyTheVideosOwnCreditSettlesAPendingVideo) {
    signIn(7, "Asha");
    (void)sent(); // the re-claim of a pending video at the profile push is not part of this
    auto& prefs = ludo::engine::Prefs::instance();
    struct Case {
        const char* what;
        json::object answer;
        const char* after;
    };
    const Case cases[] = {
        {"a daily claim's success", {{"status", true}, {"message", "ok"}, {"id", 103}}, "True"},
        {"the video's refusal", {{"status", false}, {"message", "wait"}, {"id", 5}}, "True"},
        {"the video's success", {{"status", true}, {"message", "ok"}, {"id", 5}}, "False"},
        {"a success naming no id", {{"status", true}, {"message", "ok"}}, "False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.setString("RewardVideo", "True");
        ASSERT_TRUE(answer(c.answer));
        EXPECT_EQ(prefs.getString("RewardVideo"), c.after);
    }
}

} // namespace
