// One run of the real `ludo` program on the headless backend, driven over its automation driver on
// standard input and output: the commands the end-to-end tests of the lobby's screens use.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"

namespace ludo::app::test {

/// How a DriverClient starts the program.
struct DriverOptions {
    bool window = false;                    ///< the window build with the desktop's services
    std::map<std::string, std::string> env; ///< more environment
};

class DriverClient {
public:
    using Options = DriverOptions;

    DriverClient(const std::filesystem::path& settings, const std::filesystem::path& data,
                 Options options = {})
        : settings_(settings), data_(data), options_(std::move(options)) {
        start();
    }
    /// Starts the program (again, after quit()) on the same data folder.
    void start() {
        LudoProcess::Env env = isolatedEnv(data_);
        env.set.insert(options_.env.begin(), options_.env.end());
        std::vector<std::string> args{"--automation",     "stdio",    "--data-dir",
                                      dataDir().string(), "--config", settings_.string()};
        if (!options_.window) args.insert(args.begin(), "--headless");
        process_ = std::make_unique<LudoProcess>(args, env);
    }
    std::filesystem::path dataDir() const { return data_ / "data"; }
    bool running() const { return process_ != nullptr; }
    LudoProcess& process() { return *process_; }
    /// Ends the program the way a player does, and waits for it.
    void quit() {
        ask({{"cmd", "quit"}});
        EXPECT_EQ(process_->wait(), 0);
        process_.reset();
    }
    /// Sends one command and reads its answer; `line` (if given) receives the answer as sent.
    boost::json::object ask(const boost::json::object& cmd, std::string* line) {
        auto a = ask(cmd);
        if (line) *line = lastLine;
        return a;
    }
    boost::json::object ask(const boost::json::object& cmd) {
        if (!process_) {
            ADD_FAILURE() << "the program is not running";
            return {};
        }
        return askLine(*process_, boost::json::serialize(cmd), &lastLine);
    }
    bool click(const std::string& path) { return isOk(ask({{"cmd", "click"}, {"path", path}})); }
    bool type(const std::string& path, const std::string& text) {
        return isOk(ask({{"cmd", "type"}, {"path", path}, {"text", text}}));
    }
    void advance(double seconds) { ask({{"cmd", "advance"}, {"seconds", seconds}}); }
    boost::json::object get(const std::string& path) {
        auto a = ask({{"cmd", "get"}, {"path", path}});
        if (auto* o = a.if_contains("object"); o && o->is_object()) return o->get_object();
        return {};
    }
    bool shown(const std::string& path) {
        auto o = get(path);
        const auto* v = o.if_contains("activeInHierarchy");
        return v && v->is_bool() && v->get_bool();
    }
    /// The widget's text; none when there is no such widget or it has no text.
    std::optional<std::string> textOf(const std::string& path) {
        auto o = get(path);
        auto* t = o.if_contains("text");
        if (!t || !t->is_string()) return std::nullopt;
        return std::string(t->get_string());
    }
    std::string text(const std::string& path) { return textOf(path).value_or("<no text at " + path + ">"); }
    bool interactable(const std::string& path) {
        auto o = get(path);
        auto* v = o.if_contains("interactable");
        return v && v->is_bool() && v->get_bool();
    }
    /// The colour of the widget at `path` as 0..255 values r, g, b, a.
    std::vector<std::int64_t> color(const std::string& path) {
        auto o = get(path);
        auto* c = o.if_contains("color");
        if (!c || !c->is_object()) return {};
        const auto& k = c->get_object();
        return {k.at("r").as_int64(), k.at("g").as_int64(), k.at("b").as_int64(), k.at("a").as_int64()};
    }
    double x(const std::string& path) {
        auto o = get(path);
        auto* p = o.if_contains("position");
        return p && p->is_object() ? p->get_object().at("x").to_number<double>() : 0.0;
    }
    /// Waits, letting real time pass so that the operator's answers arrive, until the property matches.
    bool waitFor(const std::string& path, const char* property, const boost::json::value& equals,
                 double timeout = 15) {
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
    /// Lets `seconds` of real time pass with frames running (a wait for something that never comes).
    void pause(double seconds) {
        ask({{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "no such scene"}, {"timeout", seconds}});
    }
    /// The message dialog's text once it shows; then it is closed.
    std::string nextMessage(double timeout = 20) {
        if (!waitShown("LobbyCanvas/MessageView", true, timeout)) return "<no message>";
        std::string m = text("LobbyCanvas/MessageView/popUp/message");
        closeMessage();
        return m;
    }
    void closeMessage() {
        click("LobbyCanvas/MessageView/popUp/Close");
        advance(0.5);
    }
    /// The game-server messages since the last call.
    boost::json::array net() {
        auto a = ask({{"cmd", "net"}});
        auto* m = a.if_contains("messages");
        return m && m->is_array() ? m->get_array() : boost::json::array{};
    }
    /// What the client asked of its platform services since the last call.
    boost::json::array asked() {
        auto a = ask({{"cmd", "service"}});
        auto* m = a.if_contains("asked");
        return m && m->is_array() ? m->get_array() : boost::json::array{};
    }
    bool injectAdvert(const char* event) {
        return isOk(ask({{"cmd", "service"}, {"service", "adverts"}, {"op", "inject"}, {"event", event}}));
    }
    /// Signs in on the lobby's login panel.
    bool logIn(const std::string& email, const std::string& password) {
        if (!click("LobbyCanvas/LobbyView/PlayOnline") || !waitShown("LobbyCanvas/logInPanel", true, 5))
            return false;
        advance(0.5);
        return type("LobbyCanvas/logInPanel/userName", email) &&
               type("LobbyCanvas/logInPanel/password", password) &&
               click("LobbyCanvas/logInPanel/logInButton");
    }

    /// The last answer as the program wrote it.
    std::string lastLine;

private:
    std::filesystem::path settings_, data_;
    Options options_;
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
