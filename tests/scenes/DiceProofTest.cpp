// The dice check of an online board over the real hub and a scripted game server: the faces the board
// is shown, the commitment at the start and the seed at the end, and what the result screens say.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Text.hpp"
#include "match/CongratulationView.hpp"
#include "match/DiceProofView.hpp"
#include "match/LoseView.hpp"
#include "offline/rules/CommittedDice.hpp"
#include "scenes/MatchFixture.hpp"

#ifdef LUDO_HAVE_SDL
#include "frontend/sdl/SdlBackend.hpp"
#include "support/ScreenshotDir.hpp"
#endif

namespace {

using ludo::match::CongratulationView;
using ludo::match::DiceProofView;
using ludo::rules::CommittedDice;
using ludo::testsupport::MatchFixture;
using ludo::testsupport::ScriptedPeer;
using ludo::testsupport::Seated;
namespace json = boost::json;

// Every byte but the first is `b`, so different values of `b` give different seeds, and the same
// `b` gives the same seed, commitment and faces on each run.
ludo::rules::DiceSeed seedOf(std::uint8_t b) {
    ludo::rules::DiceSeed s{};
    s.fill(b);
    s[0] = 0x5a;
    return s;
}

// Each test plays a two-seat table, seats 0 and 2, by sending scripted server events. It then
// reads the result through the scene objects a player would see, plus the ledger behind the panel.
class DiceProofTest : public MatchFixture {
protected:
    // Rolls per seat, numbered from 0, so the last `DICE_INDEX` is 7.
    static constexpr int kRolls = 8;

    // A roll as the game server sends it; `index` below 0 leaves the roll number out.
    static json::object roll(const std::string& user, int pos, int face, int index) {
        // The pin entry starts with `pos * 4 + 1`, which is 1 for seat 0 and 9 for seat 2, so the
        // two seats never send the same number.
        json::object o = pinTurnFor(user, face, {{pos * 4 + 1, -1, false}});
        // Seat and name are written over what `pinTurnFor` built. The seat decides which row of
        // the ledger the roll is counted in, and the name is what that row is expected to begin
        // with.
        o["PLAYER"].as_object()["pos"] = pos;
        o["PLAYER"].as_object()["name"] = "Name " + user;
        if (index >= 0) o["DICE_INDEX"] = index;
        return o;
    }

    // The refresh comes after the join and seats both players. It carries no commitment, so each
    // test decides itself when, or whether, one arrives.
    void startTable(ScriptedPeer& peer) {
        joinAs(peer, "alice", "2playerToggle");
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0, 3, {}, 1, 10}, {"bob", 2, 4}}, false));
    }

    // A missing label reads as "(no mark)", which equals no expected text, so the failed
    // comparison names the reason instead of crashing on null.
    std::string markText(const char* screen) {
        auto* label = find(std::string("BoardCanvas/") + screen + "/popUp/DiceProofMark/Label");
        return label ? label->getComponent<ludo::engine::Text>()->text : std::string("(no mark)");
    }
    // A part that isn't found reads as empty text, just like a part that shows nothing.
    std::string panelText(const char* part) {
        auto* o = find(std::string("BoardCanvas/DiceProofPanel/popUp/") + part);
        return o ? o->getComponent<ludo::engine::Text>()->text : std::string();
    }
};

// Each case plays a whole table: commitment, rolls, seat refresh, exit, result screen, panel. The
// faces are replayed here from the same seed the server reveals, so an unchanged table must
// verify, and each failing case alters just one side of that comparison.
TEST_F(DiceProofTest, TheResultScreensSayWhetherTheFacesShownCameFromTheRevealedSeed) {
    const auto seed = seedOf(7);
    const std::string seedHex = CommittedDice::toHex(seed);
    const std::string commitment = CommittedDice::toHex(CommittedDice::commitmentOf(seed));
    // Each seat has its own sequence from the one seed, so the seat number passed here must match
    // the `pos` sent with the rolls.
    const auto faces0 = CommittedDice::replay(seed, 0, kRolls);
    const auto faces2 = CommittedDice::replay(seed, 2, kRolls);

    struct Case {
        const char* name;
        bool commitAtStart;         // INIT_GAME_STATE carries the commitment (else only the seat refresh)
        bool numbered;              // rolls carry DICE_INDEX
        int firstSeen;              // rolls before this one were missed (a board that came in late)
        int changedRoll;            // this roll of seat 2 is shown with another face; -1: none
        std::string revealed;       // DICE_SEED at the end
        std::string exitCommitment; // DICE_COMMITMENT at the end
        std::optional<std::string> mark; // none: no mark at all
        std::string why;                 // part of the failure shown
    };
    // A well-formed seed that isn't the one committed to. Alone it breaks the match with the
    // commitment. Together with its own commitment it fits at the end, and only the commitment
    // kept from the start exposes it.
    const std::string otherSeed = CommittedDice::toHex(seedOf(8));
    const std::string otherCommitment = CommittedDice::toHex(CommittedDice::commitmentOf(seedOf(8)));
    const std::vector<Case> cases{
        {"an honest table", true, true, 0, -1, seedHex, commitment, "Dice verified", ""},
        {"rolls without numbers", true, false, 0, -1, seedHex, commitment, "Dice verified", ""},
        {"a board that came in late", false, true, 3, -1, seedHex, commitment, "Dice verified", ""},
        {"a face changed", true, true, 0, 5, seedHex, commitment, "Dice check failed",
         "seat 2, roll 6: shown"},
        {"another seed revealed", true, true, 0, -1, otherSeed, commitment, "Dice check failed",
         "does not match"},
        // A seed that fits the commitment given at the end, not the one given at the start.
        {"another commitment at the end", true, true, 0, -1, otherSeed, otherCommitment, "Dice check failed",
         "commitment changed"},
        {"no seed revealed", true, true, 0, -1, "", commitment, "Dice check failed", "not revealed"},
        {"a seed that is no seed", true, true, 0, -1, "xyz", commitment, "Dice check failed",
         "64 hex digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greetingPeer());
        startTable(peer);
        if (c.commitAtStart) {
            deliver(peer, "INIT_GAME_STATE", json::object{{"status", true}, {"DICE_COMMITMENT", commitment}});
        } else {
            // A board that missed `INIT_GAME_STATE` learns the commitment from the seat refresh
            // instead, so here it is added to that message.
            json::object list = refresh({{"alice", 0, 0}, {"bob", 2, 0}}, false);
            list["DICE_COMMITMENT"] = commitment;
            deliver(peer, "UPDATE_PLAYER_EVENT", list);
        }
        // Starting at `firstSeen` leaves out the earlier rolls. With 3 the board sees rolls 3 to
        // 7, and its check has to line them up by `DICE_INDEX` rather than by order of arrival.
        for (int k = c.firstSeen; k < kRolls; ++k) {
            const int index = c.numbered ? k : -1;
            deliver(peer, "PIN_TURN_EVENT", roll("alice", 0, faces0[static_cast<std::size_t>(k)], index));
            int f = faces2[static_cast<std::size_t>(k)];
            // Gives another valid face for any face: 2 becomes 3 and 6 becomes 1. `changedRoll`
            // counts from 0, so 5 appears as "roll 6" in the expected message.
            if (k == c.changedRoll) f = f % 6 + 1;
            deliver(peer, "PIN_TURN_EVENT", roll("bob", 2, f, index));
            // A late board is told the current roll again when it asks for the seats: counted once.
            if (k == c.firstSeen && c.numbered) deliver(peer, "PIN_TURN_EVENT", roll("bob", 2, f, index));
        }
        // This refresh has no commitment. The one received earlier has to outlast it, as the panel
        // is compared with it below.
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0, 3, {}, 1, 10}, {"bob", 2, 4}}, false));
        json::object exit{{"status", true}, {"message", "Game over"}, {"DICE_COMMITMENT", c.exitCommitment}};
        // An empty `revealed` leaves the key out altogether, so that case tests an absent seed,
        // not an empty string.
        if (!c.revealed.empty()) exit["DICE_SEED"] = c.revealed;
        deliver(peer, "GAME_EXIT", exit);
        // `runUntilTime` takes a time counted from `startTime_`, so this runs 1.1 seconds on from
        // now, after which the win screen must be up.
        runUntilTime(now() - startTime_ + 1.1);
        ASSERT_TRUE(active(CongratulationView::instance));

        auto* mark = find("BoardCanvas/CongratulationView/popUp/DiceProofMark");
        ASSERT_NE(mark, nullptr);
        ASSERT_TRUE(mark->activeInHierarchy());
        EXPECT_EQ(markText("CongratulationView"), *c.mark);
        EXPECT_EQ(markText("LoseView"), *c.mark) << "both result screens tell the same";
        ASSERT_TRUE(click(mark));
        ASSERT_TRUE(active(DiceProofView::instance));
        const std::string status = panelText("Status");
        // An empty `why` is found at position 0, so the verified cases accept any status text and
        // rely on the mark checked above.
        EXPECT_NE(status.find(c.why), std::string::npos) << status;
        // The panel may break long hex strings over several lines; the breaks are removed before
        // comparing.
        auto unbroken = [](std::string s) {
            std::erase(s, '\n');
            return s;
        };
        EXPECT_EQ(unbroken(panelText("Commitment")), commitment) << "the commitment of the start is shown";
        EXPECT_EQ(unbroken(panelText("Seed")), c.revealed);
        // Seat rows: the name, the seat, the rolls with their counts, the faces in order.
        const auto& seats = DiceProofView::instance->ledger().seats();
        ASSERT_EQ(seats.size(), 2u);
        // For the late board this is 8 - 3 = 5. Seat 2 was sent six messages there, as its first
        // roll came twice, and must still hold five.
        const std::size_t seen = static_cast<std::size_t>(kRolls - c.firstSeen);
        EXPECT_EQ(seats.at(0).rolls.size(), seen);
        EXPECT_EQ(seats.at(2).rolls.size(), seen);
        const std::string row0 = panelText("Seat0");
        EXPECT_TRUE(row0.starts_with("Name alice (seat 0): " + std::to_string(seen) + " rolls")) << row0;
        std::string digits;
        // The row lists the faces without separators, in roll order, starting with the first one
        // this board saw.
        for (std::size_t k = static_cast<std::size_t>(c.firstSeen); k < faces0.size(); ++k)
            digits += std::to_string(faces0[k]);
        EXPECT_TRUE(row0.ends_with("\n" + digits)) << row0;
        ASSERT_TRUE(click(find("BoardCanvas/DiceProofPanel/popUp/CloseButton")));
        EXPECT_FALSE(active(DiceProofView::instance));
        // The next case needs a fresh program: a ledger, commitment or open screen left from this
        // one would change its outcome.
        restartProgram();
    }
}

// With neither commitment nor seed there is nothing to check. The mark object still exists in the
// scene but must stay inactive, and the panel must not open by itself.
TEST_F(DiceProofTest, AnOperatorThatCommitsToNothingGetsTheResultScreensAsTheyWere) {
    ScriptedPeer peer(greetingPeer());
    startTable(peer);
    deliver(peer, "INIT_GAME_STATE", json::object{{"status", true}});
    deliver(peer, "PIN_TURN_EVENT", roll("alice", 0, 4, -1));
    deliver(peer, "GAME_EXIT", json::object{{"status", true}, {"message", "Game over"}});
    runUntilTime(now() - startTime_ + 1.1);
    ASSERT_TRUE(active(CongratulationView::instance));
    auto* mark = find("BoardCanvas/CongratulationView/popUp/DiceProofMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->activeInHierarchy());
    EXPECT_FALSE(active(DiceProofView::instance));
}

// Pictures of the mark on the win screen and of the panel it opens: docs/screens when asked
// ($LUDO_SCREENSHOT_DIR), else the build tree.
TEST_F(DiceProofTest, Screenshots) {
#ifndef LUDO_HAVE_SDL
    GTEST_SKIP() << "built without the window backend";
#else
    // An empty `DISPLAY` counts as no display, the same as an unset one.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
#ifdef LUDO_SANITIZED
    GTEST_SKIP() << "pictures are taken by the regular build";
#endif
    const std::filesystem::path dir = ludo::testsupport::screenshotDir();
    const auto seed = seedOf(7);
    // A table played out; `changed`: this roll of seat 2 is shown with another face (-1: none).
    auto play = [&](int changed, const std::string& markFile, const std::string& panelFile) {
        ScriptedPeer peer(greetingPeer());
        startTable(peer);
        deliver(peer, "INIT_GAME_STATE",
                json::object{{"status", true},
                             {"DICE_COMMITMENT", CommittedDice::toHex(CommittedDice::commitmentOf(seed))}});
        // The seats get different numbers of rolls, 40 and 38, so the two rows in the picture
        // differ in length.
        const auto faces0 = CommittedDice::replay(seed, 0, 40), faces2 = CommittedDice::replay(seed, 2, 38);
        for (std::size_t k = 0; k < faces0.size(); ++k) {
            deliver(peer, "PIN_TURN_EVENT", roll("alice", 0, faces0[k], static_cast<int>(k)));
            // 0 stands for "no roll left" and is skipped below.
            int f = k < faces2.size() ? faces2[k] : 0;
            // `changed` has to stay below 38. Past the end `f` is 0, and 0 % 6 + 1 would send face
            // 1 as an extra roll.
            if (static_cast<int>(k) == changed) f = f % 6 + 1;
            if (f) deliver(peer, "PIN_TURN_EVENT", roll("bob", 2, f, static_cast<int>(k)));
        }
        deliver(peer, "UPDATE_PLAYER_EVENT", refresh({{"alice", 0, 3, {}, 1, 10}, {"bob", 2, 4}}, false));
        deliver(peer, "GAME_EXIT",
                json::object{
                    {"status", true}, {"message", "Game over"}, {"DICE_SEED", CommittedDice::toHex(seed)}});
        runUntilTime(now() - startTime_ + 1.6);
        ASSERT_TRUE(active(CongratulationView::instance));

        // The window is opened only once the table is over and closes when the lambda returns,
        // before the program is restarted for the next table.
        std::string error;
        auto window = ludo::frontend::SdlBackend::open(*engine_, {}, error);
        ASSERT_TRUE(window) << error;
        for (int i = 0; i < 3; ++i)
            window->frame();
        EXPECT_EQ(window->screenshot(dir / markFile), "");
        // The mark's own picture is taken before this click, since the panel opens over the result
        // screen.
        ASSERT_TRUE(click(find("BoardCanvas/CongratulationView/popUp/DiceProofMark")));
        for (int i = 0; i < 3; ++i)
            window->frame();
        EXPECT_EQ(window->screenshot(dir / panelFile), "");
    };
    play(-1, "dice-verified-mark.png", "dice-verified-panel.png");
    restartProgram();
    // Roll 11 counted from 0, the twelfth of seat 2, is shown with a wrong face.
    play(11, "dice-check-failed-mark.png", "dice-check-failed-panel.png");
#endif
}

} // namespace
