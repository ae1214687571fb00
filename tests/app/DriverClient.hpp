// One run of the real `ludo` program on the headless backend, driven over its automation driver on
// standard input and output: the commands the end-to-end tests of the lobby's screens use.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"

namespace ludo::app::test {

// Every helper here turns into one JSON command that passes through ask(), which writes a line and
// reads the single answer before returning, so commands and answers stay paired. The constructor
// starts the program, the tests then click, type, wait and read widgets by path, and quit() ends
// the run and checks the exit code. Broken communication is recorded as a test failure and yields
// an empty object, while a refused command just makes the bool helpers return false, so callers
// have to check those. After quit() the object can no longer be used for commands.
class DriverClient {
public:
    DriverClient(const std::filesystem::path& settings, const std::filesystem::path& data) : data_(data) {
        LudoProcess::Env env;
        // The config folder lies inside the test's data folder and an inherited LUDO_CONFIG is
        // removed, so the settings of whoever runs the tests do not leak into the run.
        env.set = {{"XDG_CONFIG_HOME", (data_ / "config").string()}};
        env.unset = {"LUDO_CONFIG"};
        process_ = std::make_unique<LudoProcess>(
            std::vector<std::string>{"--headless", "--automation", "stdio", "--data-dir",
                                     (data_ / "data").string(), "--config", settings.string()},
            env);
    }
    void quit() {
        ask({{"cmd", "quit"}});
        EXPECT_EQ(process_->wait(), 0);
        // Dropping the process makes a later ask() fail with "cannot write" instead of talking to
        // a program that has ended.
        process_.reset();
    }
    boost::json::object ask(const boost::json::object& cmd) {
        const std::string line = boost::json::serialize(cmd);
        // ADD_FAILURE marks the test as failed without stopping it, so the caller goes on with an
        // empty object and the message names the command that went wrong.
        if (!process_ || !process_->writeLine(line)) {
            ADD_FAILURE() << "cannot write " << line;
            return {};
        }
        auto answer = process_->readLine();
        if (!answer) {
            ADD_FAILURE() << "no answer to " << line;
            return {};
        }
        boost::system::error_code ec;
        boost::json::value v = boost::json::parse(*answer, ec);
        if (ec || !v.is_object()) {
            ADD_FAILURE() << "not a JSON object: " << *answer;
            return {};
        }
        return v.get_object();
    }
    bool click(const std::string& path) { return isOk(ask({{"cmd", "click"}, {"path", path}})); }
    bool type(const std::string& path, const std::string& text) {
        return isOk(ask({{"cmd", "type"}, {"path", path}, {"text", text}}));
    }
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    // An unknown path and an answer without an "object" both give an empty object, so the readers
    // below fall back to their defaults.
    boost::json::object get(const std::string& path) {
        auto a = ask({{"cmd", "get"}, {"path", path}});
        if (auto* o = a.if_contains("object"); o && o->is_object()) return o->get_object();
        return {};
    }
    // False means either hidden or not found; a test that expects false does not prove that the
    // widget exists.
    bool shown(const std::string& path) {
        auto o = get(path);
        const auto* v = o.if_contains("activeInHierarchy");
        return v && v->is_bool() && v->get_bool();
    }
    std::string text(const std::string& path) {
        auto o = get(path);
        auto* t = o.if_contains("text");
        // The placeholder carries the path, so a failed comparison shows which widget had no text.
        return t && t->is_string() ? std::string(t->get_string()) : std::string("<no text at " + path + ">");
    }
    bool interactable(const std::string& path) {
        auto o = get(path);
        auto* v = o.if_contains("interactable");
        return v && v->is_bool() && v->get_bool();
    }
    /// The colour of the widget at `path` as 0..255 values r, g, b, a.
    std::vector<std::int64_t> color(const std::string& path) {
        auto o = get(path);
        auto* c = o.if_contains("color");
        // A widget without a colour gives an empty vector, which differs from any real four-value
        // colour. Once a colour object is there, a missing or non-integer channel throws.
        if (!c || !c->is_object()) return {};
        const auto& k = c->get_object();
        return {k.at("r").as_int64(), k.at("g").as_int64(), k.at("b").as_int64(), k.at("a").as_int64()};
    }
    double x(const std::string& path) {
        auto o = get(path);
        auto* p = o.if_contains("position");
        // to_number accepts whole and fractional JSON numbers alike, whereas as_double would throw
        // on a plain 12. A missing position reads as 0.0, the same as a widget that really stands
        // at 0.
        return p && p->is_object() ? p->get_object().at("x").to_number<double>() : 0.0;
    }
    /// Waits, letting real time pass so that the operator's answers arrive, until the property matches.
    bool waitFor(const std::string& path, const char* property, const boost::json::value& equals,
                 double timeout = 15) {
        // The waiting happens inside the program: one command goes out and its answer comes when
        // the property matches or the timeout in seconds ends. Asking in a loop from here is not
        // needed.
        return isOk(ask({{"cmd", "waitUntil"},
                         {"path", path},
                         {"property", property},
                         {"equals", equals},
                         {"timeout", timeout}}));
    }
    bool waitShown(const std::string& path, bool on, double timeout = 15) {
        return waitFor(path, "activeInHierarchy", on, timeout);
    }
    bool waitText(const std::string& path, const std::string& text, double timeout = 15) {
        return waitFor(path, "text", boost::json::string(text), timeout);
    }
    bool waitScene(const char* scene, double timeout = 30) {
        return isOk(
            ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", scene}, {"timeout", timeout}}));
    }
    /// The game-server messages since the last call.
    boost::json::array net() {
        auto a = ask({{"cmd", "net"}});
        auto* m = a.if_contains("messages");
        return m && m->is_array() ? m->get_array() : boost::json::array{};
    }
    /// What the client asked of its platform services since the last call.
    boost::json::array asked() {
        // Without "service" and "op" keys the command reads the record of requests; with them, as
        // in injectAdvert(), it acts on one service.
        auto a = ask({{"cmd", "service"}});
        auto* m = a.if_contains("asked");
        return m && m->is_array() ? m->get_array() : boost::json::array{};
    }
    bool injectAdvert(const char* event) {
        return isOk(ask({{"cmd", "service"}, {"service", "adverts"}, {"op", "inject"}, {"event", event}}));
    }
    /// Signs in on the lobby's login panel.
    bool logIn(const std::string& email, const std::string& password) {
        // The panel must be showing before anything is typed, and a failed click skips the wait of
        // up to five seconds.
        if (!click("LobbyCanvas/LobbyView/PlayOnline") || !waitShown("LobbyCanvas/logInPanel", true, 5))
            return false;
        advance(0.5);
        // The steps run left to right and stop at the first refusal, so the button is not pressed
        // with a field left unfilled. True means the click was accepted, not that the sign-in
        // succeeded; callers have to wait for its result.
        return type("LobbyCanvas/logInPanel/userName", email) &&
               type("LobbyCanvas/logInPanel/password", password) &&
               click("LobbyCanvas/logInPanel/logInButton");
    }

private:
    std::filesystem::path data_;
    std::unique_ptr<LudoProcess> process_;
};

/// The messages of `messages` that went out with command `cmd`.
inline std::vector<boost::json::object> sentOf(const boost::json::array& messages, const char* cmd) {
    std::vector<boost::json::object> out;
    for (const auto& m : messages) {
        const auto& o = m.as_object();
        // The direction counts as well as the command: of one sent and one received message with
        // the same cmd, only the sent one is copied. The order of messages is kept, and an entry
        // without "dir" throws.
        if (o.at("dir").as_string() == "sent" && o.at("cmd").as_string() == cmd) out.push_back(o);
    }
    return out;
}

} // namespace ludo::app::test
