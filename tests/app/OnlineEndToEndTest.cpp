// Online play end to end: real `ludo` processes, driven over their automation driver, against the
// reference operator (game server and HTTPS API) on loopback ports.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "server/ServerHarness.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;
using server::testing::ServerHarness;

// A safety net for one whole match, in real time; the matches finish long before.
constexpr auto kMatchLimit = std::chrono::seconds(200);

// The operator as the client meets it: humans only unless asked, fast timings, the API on.
server::ServerConfig operatorConfig(bool bots) {
    server::ServerConfig c = server::testing::fastConfig();
    c.bots = bots;
    c.botWaitSeconds = bots ? 0.3 : 3600.0;
    c.playerWaitSeconds = 3600.0;
    c.turnSeconds = 30;
    // Driven clients run their clocks ahead of real time, so their keep-alive pings come faster than
    // a player's would; the per-connection rate limit has tests of its own and must not eat taps here.
    c.messagesPerSecond = 1000;
    c.messageBurst = 2000;
    return c;
}

std::string errorOf(const json::object& a) {
    const auto* e = a.if_contains("error");
    return e && e->is_string() ? std::string(e->get_string()) : std::string();
}

bool flag(const json::object& o, const char* key) {
    const auto* v = o.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

// One headless client with its own data folder, signed in by the token left in its protected store.
class OnlineClient {
public:
    enum class Result { none, won, lost };

    OnlineClient(std::string name, const std::filesystem::path& settings, const std::string& token)
        : name_(std::move(name)), settings_(settings) {
        std::filesystem::create_directories(data_.path() / "data");
        auto store = engine::ProtectedStore::open(data_.path() / "data");
        EXPECT_TRUE(store && store->set("ACCESS_TOKEN", token)) << name_ << ": token not stored";
        start();
    }
    ~OnlineClient() {
        if (process_ && process_->started()) {
            ::kill(process_->pid(), SIGKILL);
            process_->wait();
        }
    }

    void start() {
        LudoProcess::Env env;
        env.set = {{"XDG_CONFIG_HOME", (data_.path() / "config").string()}};
        env.unset = {"LUDO_CONFIG"};
        process_ = std::make_unique<LudoProcess>(
            std::vector<std::string>{"--headless", "--automation", "stdio", "--data-dir",
                                     (data_.path() / "data").string(), "--config", settings_.string()},
            env);
    }

    /// Ends the process at once, as a crash or a pulled plug would.
    void killHard() {
        ::kill(process_->pid(), SIGKILL);
        process_->wait();
        process_.reset();
    }

    json::object ask(const json::object& cmd) {
        const std::string line = json::serialize(cmd);
        if (!process_->writeLine(line)) {
            ADD_FAILURE() << name_ << ": cannot write " << line;
            return {};
        }
        auto answer = process_->readLine();
        if (!answer) {
            ADD_FAILURE() << name_ << ": no answer to " << line;
            return {};
        }
        boost::system::error_code ec;
        json::value v = json::parse(*answer, ec);
        if (ec || !v.is_object()) {
            ADD_FAILURE() << name_ << ": answer is not a JSON object: " << *answer;
            return {};
        }
        return v.get_object();
    }

    bool click(const std::string& path) { return isOk(ask({{"cmd", "click"}, {"path", path}})); }
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    json::object get(const std::string& path) {
        auto a = ask({{"cmd", "get"}, {"path", path}});
        if (auto* o = a.if_contains("object"); o && o->is_object()) return o->get_object();
        return {};
    }
    json::object waitUntil(const std::string& path, const char* property, json::value equals,
                           double timeout) {
        return ask({{"cmd", "waitUntil"},
                    {"path", path},
                    {"property", property},
                    {"equals", std::move(equals)},
                    {"timeout", timeout}});
    }
    json::object waitScene(const char* scene, double timeout) {
        return ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", scene}, {"timeout", timeout}});
    }
    std::string scene() {
        auto a = ask({{"cmd", "scene"}});
        auto* s = a.if_contains("scene");
        return s && s->is_string() ? std::string(s->get_string()) : std::string();
    }

    /// Collects what the game server sent since the last look.
    void collectNet() {
        auto a = ask({{"cmd", "net"}});
        auto* messages = a.if_contains("messages");
        if (!messages || !messages->is_array()) return;
        for (const auto& m : messages->get_array()) {
            if (!m.is_object()) continue;
            const auto& o = m.get_object();
            const auto* dir = o.if_contains("dir");
            const auto* cmd = o.if_contains("cmd");
            if (!dir || !cmd || !dir->is_string() || !cmd->is_string() || dir->get_string() != "received")
                continue;
            received_.insert(std::string(cmd->get_string()));
            if (cmd->get_string() == "ReconnectGameEvent") reconnects_.push_back(o.at("param"));
        }
    }
    bool received(const std::string& cmd) const { return received_.count(cmd) != 0; }
    std::size_t receivedCount() const { return received_.size(); }
    const std::vector<json::value>& reconnects() const { return reconnects_; }
    void forgetReceived() {
        received_.clear();
        reconnects_.clear();
    }

    /// From the start-up screen to the lobby, signed in by the stored token.
    void reachLobbySignedIn() {
        const auto lobby = waitScene("LobbyScene", 30);
        ASSERT_TRUE(isOk(lobby)) << name_ << ": " << errorOf(lobby);
        const auto in = waitUntil("LobbyCanvas/LobbyView/TopBar/logOutButton", "activeInHierarchy", true, 30);
        ASSERT_TRUE(isOk(in)) << name_ << " never signed in: " << errorOf(in);
    }

    /// Opens the online table selection and asks for the two-player table.
    void joinTwoPlayerTable() {
        ASSERT_TRUE(click("LobbyCanvas/LobbyView/PlayOnline")) << name_;
        // The panel preselects two players and shows the first table once the list has come.
        const auto shown = waitUntil(
            "LobbyCanvas/selectColorAndPlayerPanel/popUp/PlayerToggles/2playerToggle", "isOn", true, 20);
        ASSERT_TRUE(isOk(shown)) << name_ << ": " << errorOf(shown);
        waitForTableList();
        ASSERT_TRUE(click("LobbyCanvas/selectColorAndPlayerPanel/popUp/PlayButton")) << name_;
        const auto board = waitScene("Board", 30);
        ASSERT_TRUE(isOk(board)) << name_ << ": " << errorOf(board);
    }

    /// Creates a private table for four and hands back its code.
    std::string createPrivateTable() {
        if (!click("LobbyCanvas/LobbyView/PlayWithFriends")) {
            ADD_FAILURE() << name_ << ": the private table tile cannot be pressed";
            return {};
        }
        waitForTableList();
        if (!click("LobbyCanvas/PrivateTablePlayerSeclectPanel/popUp/createPrivateTablePanel/CreateButton")) {
            ADD_FAILURE() << name_ << ": the create button cannot be pressed";
            return {};
        }
        const std::string code = "LobbyCanvas/PrivateTableShareView/CodeBox/createRoomCode";
        const auto shown = waitUntil("LobbyCanvas/PrivateTableShareView", "activeInHierarchy", true, 20);
        if (!isOk(shown)) {
            ADD_FAILURE() << name_ << ": no share view: " << errorOf(shown);
            return {};
        }
        const auto object = get(code); // kept: the member pointer below points into it
        const auto* text = object.if_contains("text");
        return text && text->is_string() ? std::string(text->get_string()) : std::string();
    }

    void joinPrivateTable(const std::string& code) {
        ASSERT_TRUE(click("LobbyCanvas/LobbyView/PlayWithFriends")) << name_;
        waitForTableList();
        const std::string panel = "LobbyCanvas/PrivateTablePlayerSeclectPanel/popUp/";
        ASSERT_TRUE(click(panel + "Tabs/JoinTab")) << name_;
        ASSERT_TRUE(isOk(ask({{"cmd", "type"},
                              {"path", panel + "joinPrivateTablePanel/privateJoinRoomCode"},
                              {"text", code}})))
            << name_;
        ASSERT_TRUE(click(panel + "joinPrivateTablePanel/JoinButton")) << name_;
        const auto shown = waitUntil("LobbyCanvas/PrivateTableShareView", "activeInHierarchy", true, 20);
        ASSERT_TRUE(isOk(shown)) << name_ << ": " << errorOf(shown);
    }

    /// One look at the board: rolls when the dice is ours, moves the first marked piece, lets a
    /// little real time pass. The match's result once a result screen is up.
    Result step() {
        if (flag(get("BoardCanvas/CongratulationView"), "activeInHierarchy")) return Result::won;
        if (flag(get("BoardCanvas/LoseView"), "activeInHierarchy")) return Result::lost;
        const std::string dice = "BoardCanvas/Seats/PlayerView0/diseSpriteHolderr";
        const auto d = get(dice);
        if (flag(d, "interactable") && flag(d, "activeInHierarchy")) {
            if (click(dice)) ++rolls_;
        }
        // One tap per roll: the ring stays up until the server's answer, and more taps only cost rate.
        if (rolls_ > rollsAtLastMove_) {
            if (auto piece = markedPiece(); !piece.empty() && click(piece)) {
                ++moves_;
                rollsAtLastMove_ = rolls_;
            }
        }
        // Frames as fast as they run, so the board's animations do not hold the match up; the
        // answers that came in meanwhile are read on the way.
        advance(0.1);
        collectNet();
        return Result::none;
    }

    int rolls() const { return rolls_; }
    int moves() const { return moves_; }
    const std::string& name() const { return name_; }

private:
    // The first of our pieces whose ring says it may be moved.
    std::string markedPiece() {
        const std::string root = "BoardCanvas/Board/pinLayer";
        auto a = ask({{"cmd", "tree"}, {"path", root}});
        auto* t = a.if_contains("tree");
        if (!t || !t->is_object()) return {};
        for (const auto& layer : t->get_object().at("children").get_array()) {
            const auto& l = layer.get_object();
            for (const auto& pin : l.at("children").get_array()) {
                const auto& p = pin.get_object();
                if (!flag(p, "active")) continue;
                for (const auto& part : p.at("children").get_array()) {
                    const auto& c = part.get_object();
                    if (c.at("name") == "rotatePinBottomImage" && flag(c, "active"))
                        return root + "/" + std::string(l.at("name").get_string()) + "/" +
                               std::string(p.at("name").get_string());
                }
            }
        }
        return {};
    }

    // The table list comes from the game server; the panels pick a table once it is there.
    void waitForTableList() {
        for (int i = 0; i < 100 && !received("GameListRequest"); ++i) {
            waitUntil("LobbyCanvas", "exists", false, 0.05);
            collectNet();
        }
        EXPECT_TRUE(received("GameListRequest")) << name_ << ": no table list";
        advance(1.5);
    }

    std::string name_;
    std::filesystem::path settings_;
    TempDir data_{"ludo-e2e"};
    std::unique_ptr<LudoProcess> process_;
    std::multiset<std::string> received_;
    std::vector<json::value> reconnects_;
    int rolls_ = 0, moves_ = 0, rollsAtLastMove_ = 0;
};

// Plays every client's turns until each sees its result; the results in client order.
std::vector<OnlineClient::Result> playOut(const std::vector<OnlineClient*>& clients) {
    std::vector<OnlineClient::Result> results(clients.size(), OnlineClient::Result::none);
    const auto end = std::chrono::steady_clock::now() + kMatchLimit;
    auto open = [&] {
        for (auto r : results)
            if (r == OnlineClient::Result::none) return true;
        return false;
    };
    while (open() && std::chrono::steady_clock::now() < end && !::testing::Test::HasFatalFailure()) {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (results[i] == OnlineClient::Result::none) results[i] = clients[i]->step();
    }
    for (auto* c : clients)
        c->collectNet();
    return results;
}

class OnlineEndToEndTest : public ::testing::Test {
protected:
    TempDir dir_{"ludo-e2e"};
};

TEST_F(OnlineEndToEndTest, TwoClientsSignedInByTokenPlayATwoPlayerTableToTheEnd) {
    ServerHarness server(operatorConfig(false), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient alice("alice", settings, server.seed("alice@e2e.test", "alice-secret", "Alice E2e"));
    OnlineClient bob("bob", settings, server.seed("bob@e2e.test", "bob-secret", "Bob E2e"));

    alice.reachLobbySignedIn();
    bob.reachLobbySignedIn();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(alice.get("LobbyCanvas/LobbyView/TopBar/fullName").at("text"), "Alice E2e");
    EXPECT_EQ(bob.get("LobbyCanvas/LobbyView/TopBar/fullName").at("text"), "Bob E2e");

    alice.joinTwoPlayerTable();
    bob.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());

    const auto results = playOut({&alice, &bob});
    ASSERT_NE(results[0], OnlineClient::Result::none) << "alice saw no result";
    ASSERT_NE(results[1], OnlineClient::Result::none) << "bob saw no result";
    // One winner and one loser, each on its own screen.
    EXPECT_NE(results[0], results[1]);
    EXPECT_TRUE(alice.received("GAME_EXIT"));
    EXPECT_TRUE(bob.received("GAME_EXIT"));
    EXPECT_GT(alice.rolls() + bob.rolls(), 0);
    EXPECT_GT(alice.moves() + bob.moves(), 0);
}

TEST_F(OnlineEndToEndTest, ARewardInjectedThroughTheDriverIsClaimedFromTheGameServer) {
    ServerHarness server(operatorConfig(false), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient ann("ann", settings, server.seed("ann@e2e.test", "ann-secret", "Ann E2e"));
    ann.reachLobbySignedIn();
    ASSERT_FALSE(HasFatalFailure());
    // The advert manager listens to the network once the operator's configuration is in.
    json::object earned;
    for (int i = 0; i < 50; ++i) {
        earned = ann.ask({{"cmd", "service"}, {"service", "adverts"}, {"op", "inject"}, {"event", "earned"}});
        ASSERT_TRUE(isOk(earned)) << errorOf(earned);
        if (earned.at("listeners").to_number<int>() > 0) break;
        ann.waitUntil("LobbyCanvas", "exists", false, 0.1);
    }
    ASSERT_EQ(earned.at("listeners"), 1);
    bool claimed = false;
    for (int i = 0; i < 50 && !claimed; ++i) {
        const auto net = ann.ask({{"cmd", "net"}});
        for (const auto& m : net.at("messages").as_array())
            claimed |=
                m.at("dir") == "sent" && m.at("cmd") == "BonusClaimRequest" && m.at("param").at("id") == 5;
        if (!claimed) ann.waitUntil("LobbyCanvas", "exists", false, 0.1);
    }
    EXPECT_TRUE(claimed) << "no bonus claim went out for the earned reward";
}

std::string prefString(OnlineClient& c, const char* key) {
    auto a = c.ask({{"cmd", "prefs"}, {"op", "get"}, {"key", key}, {"type", "string"}});
    auto* v = a.if_contains("value");
    return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

TEST_F(OnlineEndToEndTest, AClientKilledMidMatchResumesTheSameMatchAfterARestart) {
    // A bot takes the other seat, so the match goes on while the client is away.
    ServerHarness server(operatorConfig(true), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient carol("carol", settings, server.seed("carol@e2e.test", "carol-secret", "Carol E2e"));
    carol.reachLobbySignedIn();
    carol.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());

    // Into the match: until carol has rolled and moved at least once.
    const auto end = std::chrono::steady_clock::now() + kMatchLimit;
    while ((carol.rolls() == 0 || carol.moves() == 0) && std::chrono::steady_clock::now() < end)
        ASSERT_EQ(carol.step(), OnlineClient::Result::none) << "the match ended before carol played";
    ASSERT_GT(carol.moves(), 0);
    const std::string room = prefString(carol, "ROOM_NAME");
    ASSERT_FALSE(room.empty());

    carol.killHard();
    carol.forgetReceived();
    carol.start();
    // The lobby hears of the match still going on and opens its board at once.
    const auto board = carol.waitScene("Board", 30);
    ASSERT_TRUE(isOk(board)) << errorOf(board);
    carol.collectNet();
    ASSERT_FALSE(carol.reconnects().empty()) << "no ReconnectGameEvent after the restart";
    const auto& notice = carol.reconnects().back().as_object();
    ASSERT_TRUE(notice.contains("rooms"));
    ASSERT_FALSE(notice.at("rooms").as_array().empty()) << json::serialize(notice);
    EXPECT_EQ(notice.at("rooms").as_array().front(), json::value(room));
    EXPECT_EQ(prefString(carol, "ROOM_NAME"), room);

    // The same match carries on to its end on the restarted client.
    const auto results = playOut({&carol});
    EXPECT_NE(results[0], OnlineClient::Result::none) << "carol saw no result after resuming";
    EXPECT_TRUE(carol.received("GAME_EXIT"));
}

TEST_F(OnlineEndToEndTest, APrivateTableForFourIsCreatedJoinedByCodeAndPlayedToTheEnd) {
    ServerHarness server(operatorConfig(false), true);
    const auto settings = writeSettings(dir_.path(), server);
    std::vector<std::unique_ptr<OnlineClient>> clients;
    for (const char* name : {"dora", "emil", "finn", "gwen"})
        clients.push_back(std::make_unique<OnlineClient>(
            name, settings,
            server.seed(std::string(name) + "@e2e.test", std::string(name) + "-secret", name)));
    for (auto& c : clients)
        c->reachLobbySignedIn();
    ASSERT_FALSE(HasFatalFailure());

    OnlineClient& host = *clients[0];
    const std::string code = host.createPrivateTable();
    ASSERT_FALSE(code.empty()) << "the share view shows no code";
    for (std::size_t i = 1; i < clients.size(); ++i)
        clients[i]->joinPrivateTable(code);
    ASSERT_FALSE(HasFatalFailure());

    // The host sees every guest on its share view before it starts the table.
    for (const char* slot : {"Slot1", "Slot2", "Slot3"}) {
        const std::string path = std::string("LobbyCanvas/PrivateTableShareView/") + slot + "/fullName";
        bool named = false;
        for (int i = 0; i < 100 && !named; ++i) {
            host.advance(0.1);
            const auto object = host.get(path);
            const auto* text = object.if_contains("text");
            named = text && text->is_string() && !text->get_string().empty();
        }
        EXPECT_TRUE(named) << slot << " stays empty on the host's share view";
    }
    ASSERT_TRUE(host.click("LobbyCanvas/PrivateTableShareView/startPrivateGame"));
    for (auto& c : clients) {
        const auto board = c->waitScene("Board", 30);
        ASSERT_TRUE(isOk(board)) << c->name() << ": " << errorOf(board);
    }

    std::vector<OnlineClient*> all;
    for (auto& c : clients)
        all.push_back(c.get());
    const auto results = playOut(all);
    int won = 0, lost = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(results[i], OnlineClient::Result::none) << all[i]->name() << " saw no result";
        EXPECT_TRUE(all[i]->received("GAME_EXIT")) << all[i]->name();
        won += results[i] == OnlineClient::Result::won;
        lost += results[i] == OnlineClient::Result::lost;
    }
    // Everybody who brings all pieces home sees the winner's screen; the last one at the table loses.
    EXPECT_EQ(won, 3);
    EXPECT_EQ(lost, 1);
}

TEST_F(OnlineEndToEndTest, AClientPinningAnotherKeyNeverReachesTheGameServerWhileARightOnePlays) {
    ServerHarness server(operatorConfig(false), true);
    TempDir wrongDir{"ludo-e2e"};
    // The key of some other certificate: same length, other bytes.
    std::string otherPin = server.tls().pin();
    for (char& ch : otherPin)
        ch = ch == '0' ? '1' : '0';
    const auto wrong = writeSettings(wrongDir.path(), server, otherPin);
    const auto right = writeSettings(dir_.path(), server);
    OnlineClient mallory("mallory", wrong, server.seed("mallory@e2e.test", "mallory-secret", "Mallory"));
    OnlineClient hana("hana", right, server.seed("hana@e2e.test", "hana-secret", "Hana E2e"));

    hana.reachLobbySignedIn();
    ASSERT_FALSE(HasFatalFailure());
    const auto lobby = mallory.waitScene("LobbyScene", 30);
    ASSERT_TRUE(isOk(lobby)) << errorOf(lobby);
    // Refused at the handshake, the settings never name a game server: no sign-in however long.
    const auto in =
        mallory.waitUntil("LobbyCanvas/LobbyView/TopBar/logOutButton", "activeInHierarchy", true, 5);
    EXPECT_FALSE(isOk(in));
    mallory.collectNet();
    EXPECT_EQ(mallory.receivedCount(), 0u) << "the game server answered a client it never named";
    EXPECT_EQ(mallory.scene(), "LobbyScene");
    // The other client is untouched and still answered.
    hana.collectNet();
    EXPECT_TRUE(hana.click("LobbyCanvas/LobbyView/PlayOnline"));
    const auto shown = hana.waitUntil("LobbyCanvas/selectColorAndPlayerPanel", "activeInHierarchy", true, 10);
    EXPECT_TRUE(isOk(shown)) << errorOf(shown);
}

// --- committed dice and play for dropped players -------------------------------------------------------

std::string textAt(OnlineClient& c, const std::string& path) {
    const auto o = c.get(path);
    const auto* t = o.if_contains("text");
    return t && t->is_string() ? std::string(t->get_string()) : std::string();
}

std::string withoutBreaks(std::string s) {
    std::erase(s, '\n');
    return s;
}

// The result screen a finished client shows.
std::string resultScreen(OnlineClient::Result r) {
    return r == OnlineClient::Result::won ? "BoardCanvas/CongratulationView" : "BoardCanvas/LoseView";
}

struct SeatFaces {
    int seat = -1;
    std::string faces; // one digit per roll
};

// The dice panel as a client shows it: commitment, seed, and the faces of every seat.
struct DiceProof {
    std::string mark, status, commitment, seed;
    std::vector<SeatFaces> seats;
};

DiceProof readDiceProof(OnlineClient& c, OnlineClient::Result r) {
    DiceProof p;
    const std::string mark = resultScreen(r) + "/popUp/DiceProofMark";
    EXPECT_TRUE(flag(c.get(mark), "activeInHierarchy")) << c.name() << ": no dice mark on the result screen";
    p.mark = textAt(c, mark + "/Label");
    EXPECT_TRUE(c.click(mark)) << c.name() << ": the dice mark cannot be pressed";
    const std::string panel = "BoardCanvas/DiceProofPanel";
    EXPECT_TRUE(flag(c.get(panel), "activeInHierarchy")) << c.name() << ": the dice panel did not open";
    p.status = textAt(c, panel + "/popUp/Status");
    p.commitment = withoutBreaks(textAt(c, panel + "/popUp/Commitment"));
    p.seed = withoutBreaks(textAt(c, panel + "/popUp/Seed"));
    // "<name> (seat P): N rolls", the count of each face, the faces in order.
    static const std::regex row(R"(\(seat (\d)\): (\d+) rolls\n([^\n]*)\n([1-6]*))");
    for (int i = 0; i < 4; ++i) {
        const std::string path = panel + "/popUp/Seat" + std::to_string(i);
        if (!flag(c.get(path), "activeInHierarchy")) continue;
        const std::string t = textAt(c, path);
        std::smatch m;
        if (!std::regex_search(t, m, row)) {
            ADD_FAILURE() << c.name() << ": unreadable seat row: " << t;
            continue;
        }
        SeatFaces s{std::stoi(m[1]), m[4]};
        EXPECT_EQ(s.faces.size(), std::stoul(m[2])) << t;
        std::string counts;
        for (char f = '1'; f <= '6'; ++f)
            counts += std::string(f > '1' ? "    " : "") + f + ": " +
                      std::to_string(std::count(s.faces.begin(), s.faces.end(), f));
        EXPECT_EQ(m[3], counts) << t;
        p.seats.push_back(s);
    }
    return p;
}

// ludo-wire's replay of one seat, as its output line.
std::string replayWithTool(const std::string& seed, const std::string& commitment, int seat,
                           std::size_t count) {
    const std::string cmd = std::string(LUDO_BINARY_DIR) + "/tools/ludo-wire dice --seed " + seed +
                            " --commitment " + commitment + " --seat " + std::to_string(seat) + " --count " +
                            std::to_string(count);
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

std::string spaced(const std::string& digits) {
    std::string s;
    for (char d : digits)
        (s += ' ') += d;
    return s;
}

TEST_F(OnlineEndToEndTest, BothClientsOfAPlayedTableSeeTheirDiceVerifiedAndTheToolReplaysTheSameFaces) {
    ServerHarness server(operatorConfig(false), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient ivy("ivy", settings, server.seed("ivy@e2e.test", "ivy-secret", "Ivy E2e"));
    OnlineClient jon("jon", settings, server.seed("jon@e2e.test", "jon-secret", "Jon E2e"));
    ivy.reachLobbySignedIn();
    jon.reachLobbySignedIn();
    ivy.joinTwoPlayerTable();
    jon.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());

    const auto results = playOut({&ivy, &jon});
    ASSERT_NE(results[0], OnlineClient::Result::none);
    ASSERT_NE(results[1], OnlineClient::Result::none);
    const DiceProof a = readDiceProof(ivy, results[0]);
    const DiceProof b = readDiceProof(jon, results[1]);
    for (const DiceProof* p : {&a, &b}) {
        EXPECT_EQ(p->mark, "Dice verified");
        EXPECT_NE(p->status.find("Dice verified"), std::string::npos) << p->status;
        EXPECT_EQ(p->commitment.size(), 64u);
        EXPECT_EQ(p->seed.size(), 64u);
        ASSERT_EQ(p->seats.size(), 2u) << "a two-player table rolls for two seats";
    }
    // One table: the same commitment and seed, and both boards saw the same faces.
    EXPECT_EQ(a.commitment, b.commitment);
    EXPECT_EQ(a.seed, b.seed);
    for (std::size_t i = 0; i < a.seats.size(); ++i) {
        EXPECT_EQ(a.seats[i].seat, b.seats[i].seat);
        EXPECT_EQ(a.seats[i].faces, b.seats[i].faces) << "seat " << a.seats[i].seat;
        ASSERT_FALSE(a.seats[i].faces.empty());
        // Anyone with the revealed seed gets the same faces out of the tool.
        EXPECT_EQ(replayWithTool(a.seed, a.commitment, a.seats[i].seat, a.seats[i].faces.size()),
                  "commitment: matches\nseat " + std::to_string(a.seats[i].seat) + ":" +
                      spaced(a.seats[i].faces) + "\n");
    }
}

TEST_F(OnlineEndToEndTest, AFaceChangedAfterTheCommitmentFailsTheCheckOnBothClients) {
    auto config = operatorConfig(false);
    config.tamperDiceRoll = 4; // the fifth roll of the table
    ServerHarness server(config, true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient kim("kim", settings, server.seed("kim@e2e.test", "kim-secret", "Kim E2e"));
    OnlineClient lou("lou", settings, server.seed("lou@e2e.test", "lou-secret", "Lou E2e"));
    kim.reachLobbySignedIn();
    lou.reachLobbySignedIn();
    kim.joinTwoPlayerTable();
    lou.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());

    const auto results = playOut({&kim, &lou});
    ASSERT_NE(results[0], OnlineClient::Result::none);
    ASSERT_NE(results[1], OnlineClient::Result::none);
    for (auto [c, r] : {std::pair{&kim, results[0]}, std::pair{&lou, results[1]}}) {
        const DiceProof p = readDiceProof(*c, r);
        EXPECT_EQ(p.mark, "Dice check failed") << c->name();
        EXPECT_NE(p.status.find("FAILED"), std::string::npos) << c->name() << ": " << p.status;
        // The seed itself is the committed one; the face is what gives the operator away.
        EXPECT_NE(p.status.find("the seed gives"), std::string::npos) << c->name() << ": " << p.status;
        EXPECT_EQ(p.seed.size(), 64u);
    }
}

// What a restarted client is told when its board asks for the seats again: the first seat refresh
// after its board's request, with the client's own entry.
struct Resumed {
    json::object list;
    json::object me;
};

std::optional<Resumed> firstSeatRefresh(OnlineClient& c) {
    bool asked = false;
    for (int i = 0; i < 100; ++i) {
        const auto a = c.ask({{"cmd", "net"}});
        if (const auto* ms = a.if_contains("messages"); ms && ms->is_array()) {
            for (const auto& m : ms->get_array()) {
                const auto& o = m.get_object();
                asked |= o.at("dir") == "sent" && o.at("cmd") == "PlayerUpdateRequest";
                if (!asked || o.at("dir") != "received" || o.at("cmd") != "UPDATE_PLAYER_EVENT") continue;
                Resumed r;
                r.list = o.at("param").get_object();
                for (const auto& p : r.list.at("PLAYER").get_array())
                    if (!p.at("userName").get_string().starts_with("bot-")) r.me = p.get_object();
                return r;
            }
        }
        c.waitUntil("BoardCanvas", "exists", false, 0.1);
    }
    return std::nullopt;
}

// The operator's timings run 15 times faster than a real table's (2 s turns instead of 30 s), so the 8 s
// a client stays away here stand for two minutes.
server::ServerConfig awayConfig(bool takeover) {
    auto c = operatorConfig(true);
    c.turnSeconds = 2;
    c.botThinkSeconds = 0.25;
    c.maxMissedTurns = 100; // missed turns are counted, but nobody is taken off the table meanwhile
    c.botTakeover = takeover;
    return c;
}
constexpr auto kAway = std::chrono::seconds(8);

void playUntilMoved(OnlineClient& c) {
    const auto end = std::chrono::steady_clock::now() + kMatchLimit;
    while ((c.rolls() == 0 || c.moves() == 0) && std::chrono::steady_clock::now() < end)
        ASSERT_EQ(c.step(), OnlineClient::Result::none) << "the match ended before " << c.name() << " played";
    ASSERT_GT(c.moves(), 0);
}

TEST_F(OnlineEndToEndTest, AClientAwayForTwoMinutesFindsItsPiecesMovedByTheComputerAndIsToldSo) {
    ServerHarness server(awayConfig(true), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient mae("mae", settings, server.seed("mae@e2e.test", "mae-secret", "Mae E2e"));
    mae.reachLobbySignedIn();
    mae.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());
    playUntilMoved(mae);
    ASSERT_FALSE(HasFatalFailure());

    mae.killHard();
    std::this_thread::sleep_for(kAway);
    mae.forgetReceived();
    mae.start();
    ASSERT_TRUE(isOk(mae.waitScene("Board", 30)));
    const auto resumed = firstSeatRefresh(mae);
    ASSERT_TRUE(resumed.has_value()) << "no seat refresh after the restart";
    ASSERT_FALSE(resumed->me.empty()) << json::serialize(resumed->list);
    const auto* away = resumed->list.if_contains("AWAY_MOVES");
    ASSERT_NE(away, nullptr) << "no account of the computer's moves: " << json::serialize(resumed->list);
    const auto& moves = away->at("MOVES").as_array();
    EXPECT_GT(away->at("ROLLS").to_number<int>(), 0);
    ASSERT_FALSE(moves.empty()) << json::serialize(*away);
    // Each piece the computer moved stands where its last move took it (or in the yard, captured since).
    EXPECT_EQ(resumed->me.at("noOfSkipTurn"), 0) << "the computer's turns counted as missed";
    for (const auto& pin : resumed->me.at("pins").as_array()) {
        int last = INT_MIN;
        for (const auto& m : moves)
            if (m.at("PIN_ID") == pin.at("id")) last = m.at("TO").to_number<int>();
        if (last == INT_MIN) continue;
        const int at = pin.at("currentPosition").to_number<int>();
        EXPECT_TRUE(at == last || at == -1)
            << "pin " << pin.at("id") << " at " << at << ", moved to " << last;
    }
    // The notice on the board.
    EXPECT_TRUE(flag(mae.get("BoardCanvas/AwayMovesNotice"), "activeInHierarchy"));
    const std::string notice = textAt(mae, "BoardCanvas/AwayMovesNotice/Text");
    EXPECT_TRUE(notice.starts_with("While you were away the computer played for you: ")) << notice;
    EXPECT_NE(notice.find(std::to_string(moves.size()) + (moves.size() == 1 ? " move." : " moves.")),
              std::string::npos)
        << notice;
    // And the match runs on with mae rolling again.
    const int before = mae.rolls();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (mae.rolls() == before && std::chrono::steady_clock::now() < end)
        ASSERT_EQ(mae.step(), OnlineClient::Result::none) << "the match ended while mae was away";
    EXPECT_GT(mae.rolls(), before);
}

TEST_F(OnlineEndToEndTest, WithoutTheComputerPlayingForThemAnAbsentClientsTurnsRunOutAsMissedTurns) {
    ServerHarness server(awayConfig(false), true);
    const auto settings = writeSettings(dir_.path(), server);
    OnlineClient ned("ned", settings, server.seed("ned@e2e.test", "ned-secret", "Ned E2e"));
    ned.reachLobbySignedIn();
    ned.joinTwoPlayerTable();
    ASSERT_FALSE(HasFatalFailure());
    playUntilMoved(ned);
    ASSERT_FALSE(HasFatalFailure());

    ned.killHard();
    std::this_thread::sleep_for(kAway);
    ned.forgetReceived();
    ned.start();
    ASSERT_TRUE(isOk(ned.waitScene("Board", 30)));
    const auto resumed = firstSeatRefresh(ned);
    ASSERT_TRUE(resumed.has_value()) << "no seat refresh after the restart";
    ASSERT_FALSE(resumed->me.empty()) << json::serialize(resumed->list);
    EXPECT_FALSE(resumed->list.contains("AWAY_MOVES")) << json::serialize(resumed->list);
    // 8 s of 2 s turns, the bot's turns between: at least two of ned's ran out.
    EXPECT_GE(resumed->me.at("noOfSkipTurn").to_number<int>(), 2) << json::serialize(resumed->me);
    ned.advance(0.5);
    EXPECT_FALSE(flag(ned.get("BoardCanvas/AwayMovesNotice"), "activeInHierarchy"));
}

} // namespace
} // namespace ludo::app::test
