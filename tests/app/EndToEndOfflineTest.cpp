// The ways a new player takes into an offline game, driven end to end through the automation driver
// on the headless client: splash, lobby, a selection panel, the board, play, the exit panel, back in
// the lobby.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "TempDir.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

// Runs one headless client as a child process and turns each helper call into a JSON command line
// and its JSON answer. The helpers read answers leniently: a missing or wrongly typed field
// becomes false or an empty value, so the tests decide what counts as a failure. Tests keep one
// Driver for the whole run, move time on with advance, and finish by sending quit and then waiting
// on the process.
class Driver {
public:
    explicit Driver(const std::filesystem::path& dataDir)
        : process_({"--headless", "--automation", "stdio", "--data-dir", dataDir.string()},
                   isolatedEnv(dataDir)) {}

    json::object ask(const json::object& command) { return askLine(process_, json::serialize(command)); }
    // An answer without an "ok" field, or with one that is not a bool, counts as refused.
    static bool ok(const json::object& a) {
        const auto* o = a.if_contains("ok");
        return o && o->is_bool() && o->get_bool();
    }
    static std::string error(const json::object& a) {
        const auto* e = a.if_contains("error");
        return e && e->is_string() ? std::string(e->get_string()) : std::string();
    }

    std::string scene() {
        const auto a = ask({{"cmd", "scene"}});
        const auto* s = a.if_contains("scene");
        return s && s->is_string() ? std::string(s->get_string()) : std::string();
    }
    // Records a non-fatal failure with the driver's error text and also returns the outcome, so a
    // caller can wrap the call in ASSERT_TRUE to stop there.
    bool waitScene(const std::string& name, double timeout = 10) {
        const auto a =
            ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", name}, {"timeout", timeout}});
        EXPECT_TRUE(ok(a)) << error(a);
        return ok(a);
    }
    // Waits for either state: on = true for an object to show, on = false for it to go away.
    bool waitActive(const std::string& path, bool on, double timeout = 5) {
        const auto a = ask({{"cmd", "waitUntil"},
                            {"path", path},
                            {"property", "activeInHierarchy"},
                            {"equals", on},
                            {"timeout", timeout}});
        EXPECT_TRUE(ok(a)) << path << ": " << error(a);
        return ok(a);
    }
    json::object click(const std::string& path) { return ask({{"cmd", "click"}, {"path", path}}); }
    void advance(double seconds) { EXPECT_TRUE(ok(ask({{"cmd", "advance"}, {"seconds", seconds}}))); }
    /// The object's description, or an empty object when it is missing.
    json::object get(const std::string& path) {
        const auto a = ask({{"cmd", "get"}, {"path", path}});
        const auto* o = a.if_contains("object");
        return o && o->is_object() ? o->get_object() : json::object{};
    }
    // A missing object, a missing property and a value that is not a bool all read as false, so a
    // false result alone does not prove that the object exists.
    bool flag(const std::string& path, const char* property) {
        const auto o = get(path);
        const auto* v = o.if_contains(property);
        return v && v->is_bool() && v->get_bool();
    }

    LudoProcess& process() { return process_; }

private:
    // Owned by value, so the client process belongs to this one Driver and a restart needs a new
    // Driver.
    LudoProcess process_;
};

// kLobby and kBoard end in a slash so that a relative path can be appended directly; kLayers does
// not, and piecePaths adds the slash itself.
constexpr const char* kLobby = "LobbyCanvas/";
constexpr const char* kBoard = "BoardCanvas/";
constexpr const char* kLayers = "BoardCanvas/Board/pinLayer";

/// Every piece on the board by name, with its path (pieces change drawing layers as they move).
std::map<std::string, std::string> piecePaths(Driver& d) {
    std::map<std::string, std::string> out;
    // One tree command fetches all layers at once; the two loops below then walk layer by layer
    // and piece by piece. The result is a snapshot: once a piece changes layer its path is stale,
    // so callers ask again after each advance.
    const auto a = d.ask({{"cmd", "tree"}, {"path", kLayers}});
    const auto* tree = a.if_contains("tree");
    if (!tree || !tree->is_object()) return out;
    for (const auto& layer : tree->at("children").as_array())
        for (const auto& piece : layer.at("children").as_array()) {
            const std::string name(piece.at("name").as_string());
            // Keyed by piece name, which stays the same while the layer part of the path changes.
            // That lets a test compare one piece at two moments.
            out[name] = std::string(kLayers) + "/" + std::string(layer.at("name").as_string()) + "/" + name;
        }
    return out;
}

// The position as serialized JSON text, good for testing whether a piece has moved but not for
// measuring distance. Empty when the object or its position is missing.
std::string position(Driver& d, const std::string& path) {
    const auto o = d.get(path);
    const auto* p = o.if_contains("position");
    return p ? json::serialize(*p) : std::string();
}

/// Splash, then the lobby by itself.
void reachLobby(Driver& d) {
    EXPECT_EQ(d.scene(), "SplashScreen");
    ASSERT_TRUE(d.waitScene("LobbyScene"));
    d.advance(0.5);
}

/// Taps whichever piece the board marks as choosable; true when one was tapped.
bool tapMarkedPiece(Driver& d, const std::string& colour) {
    for (const auto& [name, path] : piecePaths(d)) {
        // With a start index of 0, rfind can match only at the beginning of the name, so this is a
        // "starts with" test that skips pieces of other colours.
        if (name.rfind(colour, 0) != 0) continue;
        // The piece's rotatePinBottomImage child is the mark: it is active in the hierarchy while
        // the piece may be chosen.
        if (!d.flag(path + "/rotatePinBottomImage", "activeInHierarchy")) continue;
        // A refused click moves on to the next marked piece; the first accepted one ends the
        // search, so a call makes at most one successful tap.
        if (Driver::ok(d.click(path))) return true;
    }
    return false;
}

// Opens the exit panel twice: the first time it answers no and checks that the board stays, the
// second time yes and waits for the lobby. byBackKey selects only how the first opening is made;
// the second always uses the button. Fatal failures return from here alone, so callers check
// HasFatalFailure() afterwards.
void leaveByExitPanel(Driver& d, bool byBackKey) {
    if (byBackKey) {
        ASSERT_TRUE(Driver::ok(d.ask({{"cmd", "key"}, {"name", "back"}})));
    } else {
        const auto a = d.click(std::string(kBoard) + "TopBar/backButton");
        ASSERT_TRUE(Driver::ok(a)) << Driver::error(a);
    }
    ASSERT_TRUE(d.waitActive(std::string(kBoard) + "exitPanel", true));
    // No leaves the game running; yes goes to the lobby.
    ASSERT_TRUE(Driver::ok(d.click(std::string(kBoard) + "exitPanel/popUp/noButton")));
    ASSERT_TRUE(d.waitActive(std::string(kBoard) + "exitPanel", false));
    // Matching on "Board" covers both scenes this helper is used with, withComputerPlayerBoard and
    // LocalPlayerBoard.
    EXPECT_EQ(d.scene().find("Board") != std::string::npos, true);
    ASSERT_TRUE(Driver::ok(d.click(std::string(kBoard) + "TopBar/backButton")));
    ASSERT_TRUE(d.waitActive(std::string(kBoard) + "exitPanel", true));
    const auto yes = d.click(std::string(kBoard) + "exitPanel/popUp/yesButton");
    ASSERT_TRUE(Driver::ok(yes)) << Driver::error(yes);
    ASSERT_TRUE(d.waitScene("LobbyScene"));
}

TEST(EndToEndOfflineTest, AgainstTheComputerTheOtherSeatsPlayThenTheExitPanelLeadsBackToTheLobby) {
    TempDir data{"ludo-e2e"};
    Driver d(data.path());
    reachLobby(d);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(Driver::ok(d.click(std::string(kLobby) + "LobbyView/PlayWithComputer")));
    d.advance(0.5);
    const std::string panel = std::string(kLobby) + "withComputerPlayerSeclectPanel/popUp/";
    ASSERT_TRUE(Driver::ok(d.click(panel + "ColourToggles/GreenPinToggle")));
    ASSERT_TRUE(Driver::ok(d.click(panel + "PlayerToggles/4playerToggle")));
    ASSERT_TRUE(Driver::ok(d.click(panel + "PlayButton")));
    ASSERT_TRUE(d.waitScene("withComputerPlayerBoard"));

    // The user plays green at seat 0; the computer yellow, blue and red.
    d.advance(0.5);
    // Starting positions by piece name, taken before the play loop, as the reference for deciding
    // which computer pieces have moved.
    std::map<std::string, std::string> start;
    for (const auto& [name, path] : piecePaths(d))
        start[name] = position(d, path);
    // Four colours with four pieces each. A short list here would make the later comparison with
    // the start meaningless, so the test stops.
    ASSERT_EQ(start.size(), 16u);
    // The user is "You", the computers are named as such, by number.
    const std::vector<std::string> names{"You", "Computer 1", "Computer 2", "Computer 3"};
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(
            d.get(std::string(kBoard) + "Seats/PlayerView" + std::to_string(seat) + "/playerName").at("text"),
            names[static_cast<std::size_t>(seat)].c_str());

    const std::string userDice = std::string(kBoard) + "Seats/PlayerView0/diseSpriteHolderr";
    int userRolls = 0;
    std::set<std::string> computerMoved;
    // Ends as soon as a computer piece has moved and the user has rolled twice. The cap of 400
    // steps of 0.25 s bounds a stuck game at 100 driven seconds.
    for (int step = 0; step < 400 && (computerMoved.empty() || userRolls < 2); ++step) {
        d.advance(0.25);
        // Only an accepted click counts as a roll, so userRolls is not raised by a dice that
        // refuses the tap.
        if (d.flag(userDice, "interactable") && Driver::ok(d.click(userDice))) ++userRolls;
        tapMarkedPiece(d, "Green");
        // The paths are fetched afresh in each step because a move can put a piece on another
        // layer; a path kept from the start could point at nothing.
        for (const auto& [name, path] : piecePaths(d))
            if (name.rfind("Green", 0) != 0 && position(d, path) != start[name]) computerMoved.insert(name);
    }
    EXPECT_GE(userRolls, 2);
    EXPECT_FALSE(computerMoved.empty()) << "no computer piece ever left its yard";

    leaveByExitPanel(d, false);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Driver::ok(d.ask({{"cmd", "quit"}})));
    // Quit has to be sent first: wait() blocks until the child ends, and exit code 0 shows that it
    // shut down normally.
    EXPECT_EQ(d.process().wait(), 0);
}

TEST(EndToEndOfflineTest, PassAndPlayTwoPlayersTakeTurnsThenTheBackKeyAndTheExitPanelLeadBackToTheLobby) {
    TempDir data{"ludo-e2e"};
    Driver d(data.path());
    reachLobby(d);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(Driver::ok(d.click(std::string(kLobby) + "LobbyView/PassAndPlay")));
    d.advance(0.5);
    ASSERT_TRUE(Driver::ok(d.click(std::string(kLobby) + "localPlayerSeclectPanel/popUp/NextButton")));
    const std::string setUp = std::string(kLobby) + "LocalPlayerForSingleView";
    ASSERT_TRUE(d.waitActive(setUp, true));
    d.advance(0.5);
    // Two players is expected to be preselected, which is why the test presses play without
    // touching the toggle.
    EXPECT_TRUE(d.flag(setUp + "/popUp/singleGame/PlayerToggles/2playerToggle", "isOn"));
    ASSERT_TRUE(Driver::ok(d.click(setUp + "/popUp/PlayButton")));
    ASSERT_TRUE(d.waitScene("LocalPlayerBoard"));
    d.advance(0.5);
    // Two players sit opposite each other, at seats 0 and 2, so the second person is "Player 2" at
    // seat index 2 and seat 1 stays hidden.
    EXPECT_EQ(d.get(std::string(kBoard) + "Seats/PlayerView2/playerName").at("text"), "Player 2");
    EXPECT_FALSE(d.flag(std::string(kBoard) + "Seats/PlayerView1", "activeInHierarchy"));

    // Both people roll on the one device, each on their own seat's dice, turn by turn.
    std::vector<int> rolled;
    for (int step = 0; step < 400 && rolled.size() < 6; ++step) {
        d.advance(0.25);
        for (int seat : {0, 2}) {
            const std::string dice =
                std::string(kBoard) + "Seats/PlayerView" + std::to_string(seat) + "/diseSpriteHolderr";
            if (d.flag(dice, "interactable") && Driver::ok(d.click(dice))) rolled.push_back(seat);
        }
        tapMarkedPiece(d, "");
    }
    ASSERT_GE(rolled.size(), 6u);
    std::set<int> who(rolled.begin(), rolled.end());
    // Shows that both seats rolled, not that they strictly alternated: a sequence such as 0, 0, 2,
    // 0, 2, 2 also gives the set {0, 2}.
    EXPECT_EQ(who, (std::set<int>{0, 2}));
    EXPECT_EQ(rolled.front(), 0);

    leaveByExitPanel(d, true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Driver::ok(d.ask({{"cmd", "quit"}})));
    EXPECT_EQ(d.process().wait(), 0);
}

} // namespace
} // namespace ludo::app::test

namespace ludo::app::test {
namespace {

/// How bright a seat's colour box shows: its own alpha (the turn's blink), under the waiting shade.
double seatBrightness(Driver& d, const std::string& seat, const std::string& box) {
    const auto b = d.get(seat + "/" + box);
    const auto* color = b.if_contains("color");
    double alpha = color ? static_cast<double>(color->at("a").as_int64()) / 255.0 : 0.0;
    if (d.flag(seat + "/idleShade", "activeInHierarchy")) {
        const auto shade = d.get(seat + "/idleShade");
        alpha *= 1.0 - static_cast<double>(shade.at("color").at("a").as_int64()) / 255.0;
    }
    return alpha;
}

// Returns an empty string when the object or its text is missing, where at("text") on the object
// would throw.
std::string textOf(Driver& d, const std::string& path) {
    const auto o = d.get(path);
    const auto* t = o.if_contains("text");
    return t && t->is_string() ? std::string(t->get_string()) : std::string();
}

TEST(EndToEndOfflineTest, AgainstTheComputerToTheEndTheTurnStandsOutAndTheResultSaysWhoWonThenPlayAgain) {
    TempDir data{"ludo-e2e"};
    Driver d(data.path());
    reachLobby(d);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Driver::ok(d.click(std::string(kLobby) + "LobbyView/PlayWithComputer")));
    d.advance(0.5);
    const std::string panel = std::string(kLobby) + "withComputerPlayerSeclectPanel/popUp/";
    ASSERT_TRUE(Driver::ok(d.click(panel + "ColourToggles/BluePinToggle")));
    ASSERT_TRUE(Driver::ok(d.click(panel + "PlayerToggles/2playerToggle")));
    ASSERT_TRUE(Driver::ok(d.click(panel + "PlayButton")));
    ASSERT_TRUE(d.waitScene("withComputerPlayerBoard"));
    d.advance(0.5);

    const std::string seats = std::string(kBoard) + "Seats/PlayerView";
    // Blue plays at seat 0, the computer opposite (seat 2) with green.
    const std::string user = seats + "0", computer = seats + "2";
    EXPECT_EQ(textOf(d, user + "/playerName"), "You");
    EXPECT_EQ(textOf(d, computer + "/playerName"), "Computer");
    const std::string win = std::string(kBoard) + "CongratulationView";
    const std::string userDice = user + "/diseSpriteHolderr";

    int samples = 0, invited = 0;
    // Runs until the result view shows, at most 20000 steps of 0.15 s, or 3000 driven seconds.
    for (int step = 0; step < 20000 && !d.flag(win, "activeInHierarchy"); ++step) {
        d.advance(0.15);
        const bool userTurn = d.flag(user + "/turnGlow", "activeInHierarchy");
        const bool computerTurn = d.flag(computer + "/turnGlow", "activeInHierarchy");
        // Compares only when exactly one seat glows, so moments with no clear turn are skipped,
        // and only on every third step, since each comparison costs several round trips to the
        // client.
        if (userTurn != computerTurn && step % 3 == 0) {
            // The seat whose turn it is never looks dimmer than the one that waits, blink or not.
            const double u = seatBrightness(d, user, "BlueBox"), c = seatBrightness(d, computer, "GreenBox");
            ++samples;
            if (userTurn)
                EXPECT_GE(u, c) << "user's turn, step " << step;
            else
                EXPECT_GE(c, u) << "computer's turn, step " << step;
        }
        if (d.flag(userDice, "interactable")) {
            // The user's own dice asks for the tap, with no number of the last turn on it.
            if (d.flag(user + "/tapHint", "activeInHierarchy")) ++invited;
            EXPECT_EQ(d.get(userDice + "/numbreDiceHolder").at("sprite"), "Dice/ready");
            EXPECT_TRUE(Driver::ok(d.click(userDice)));
            // Checked with no advance in between: the hint has to be gone as soon as the click is
            // answered.
            EXPECT_FALSE(d.flag(user + "/tapHint", "activeInHierarchy")) << "the pointer goes with the tap";
        }
        tapMarkedPiece(d, "Blue");
        // HasFailure also counts the non-fatal EXPECT failures above, so the first one ends the
        // loop instead of being repeated for thousands of steps.
        if (HasFailure()) break;
    }
    ASSERT_TRUE(d.flag(win, "activeInHierarchy")) << "the game never ended";
    // Guards against an empty pass: without enough samples and tap hints, the checks inside the
    // loop could have been skipped throughout.
    EXPECT_GT(samples, 20);
    EXPECT_GT(invited, 5);

    // The rows: seat 0's row (the user) and the computer's, each with its name beside the place.
    const std::string rows = win + "/popUp/Row";
    std::map<std::string, std::string> resultOf;
    for (int r = 0; r < 2; ++r) {
        const std::string row = rows + std::to_string(r);
        ASSERT_TRUE(d.flag(row, "activeInHierarchy"));
        // Keyed by the name shown, so two rows with the same name would collapse into one entry
        // and fail the size check below.
        resultOf[textOf(d, row + "/seatName")] = textOf(d, row + "/playersChips");
    }
    ASSERT_EQ(resultOf.size(), 2u);
    ASSERT_TRUE(resultOf.contains("You") && resultOf.contains("Computer"));
    // Either outcome is accepted. The user's row decides which one it was, and the heading, the
    // art and the particles must then agree with it.
    const bool userWon = resultOf["You"] == "Winner";
    EXPECT_NE(resultOf["You"], resultOf["Computer"]);
    const std::string heading = textOf(d, win + "/popUp/Title");
    EXPECT_EQ(heading, userWon ? "You won!" : "You lost");
    // A loss is never drawn as a win: no trophy, no celebration.
    EXPECT_EQ(d.get(win + "/popUp/Art").at("sprite"), userWon ? "Ui/trophy" : "Ui/coins");
    EXPECT_EQ(d.flag(win + "/popUp/particle1", "activeInHierarchy"), userWon);

    // Play again: the same board with the same set-up, from the start.
    ASSERT_TRUE(Driver::ok(d.click(win + "/popUp/PlayAgainButton")));
    d.advance(0.6);
    EXPECT_EQ(d.scene(), "withComputerPlayerBoard");
    EXPECT_FALSE(d.flag(win, "activeInHierarchy"));
    EXPECT_TRUE(d.flag(computer, "activeInHierarchy"));
    EXPECT_FALSE(d.flag(seats + "1", "activeInHierarchy"));
    EXPECT_FALSE(d.flag(seats + "3", "activeInHierarchy"));
    EXPECT_EQ(textOf(d, user + "/playerName"), "You");
    // get returns an empty object for a missing path, so finding "name" in it proves that seat 0
    // still has its blue box.
    EXPECT_TRUE(d.get(user + "/BlueBox").contains("name")) << "the user still plays blue";
    for (const auto& [name, path] : piecePaths(d))
        EXPECT_TRUE(d.flag(path, "activeInHierarchy") ==
                    (name.rfind("Blue", 0) == 0 || name.rfind("Green", 0) == 0))
            << name;
    EXPECT_TRUE(Driver::ok(d.ask({{"cmd", "quit"}})));
    EXPECT_EQ(d.process().wait(), 0);
}

} // namespace
} // namespace ludo::app::test
