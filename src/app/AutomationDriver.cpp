#include "app/AutomationDriver.hpp"

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "app/DriverHost.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Prefs.hpp"
#include "engine/WidgetInspector.hpp"
#include "net/WireTrace.hpp"

namespace ludo::app {
namespace {

namespace json = boost::json;

json::object ok() {
    json::object o;
    o["ok"] = true;
    return o;
}

json::object fail(std::string message) {
    json::object o;
    o["ok"] = false;
    o["error"] = std::move(message);
    return o;
}

// Field readers: each fills `error` and returns none when the field is missing (and required) or
// has the wrong type.
const json::string* stringField(const json::object& cmd, std::string_view name, bool required,
                                std::string& error) {
    const json::value* v = cmd.if_contains(name);
    if (!v || v->is_null()) {
        if (required) error = "missing \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (!v->is_string()) {
        error = "\"" + std::string(name) + "\" must be a string";
        return nullptr;
    }
    return &v->get_string();
}

std::optional<double> numberField(const json::object& cmd, std::string_view name, bool required,
                                  std::string& error) {
    const json::value* v = cmd.if_contains(name);
    if (!v || v->is_null()) {
        if (required) error = "missing \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    if (!v->is_number()) {
        error = "\"" + std::string(name) + "\" must be a number";
        return std::nullopt;
    }
    return v->to_number<double>();
}

std::optional<double> secondsField(const json::object& cmd, std::string_view name, bool required,
                                   std::string& error) {
    auto s = numberField(cmd, name, required, error);
    if (s && (!std::isfinite(*s) || *s < 0 || *s > AutomationDriver::maxSeconds)) {
        error = "\"" + std::string(name) + "\" must be from 0 to " +
                std::to_string(static_cast<int>(AutomationDriver::maxSeconds)) + " seconds";
        return std::nullopt;
    }
    return s;
}

std::string_view trimPath(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    return path;
}

// Numbers match within a small tolerance: positions and colours are floats on the engine side.
bool matches(const json::value& a, const json::value& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.to_number<double>(), y = b.to_number<double>();
        return std::fabs(x - y) <= 1e-4 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a == b;
}

// At most `n` bytes of `s`, never ending inside a UTF-8 sequence: answers must stay valid JSON text.
std::string clipped(std::string_view s, std::size_t n) {
    if (s.size() <= n) return std::string(s);
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

std::string brief(const json::value& v) {
    std::string s = json::serialize(v);
    if (s.size() > 200) s = clipped(s, 200) + "...";
    return s;
}

const char* kindName(engine::Prefs::Kind k) {
    switch (k) {
    case engine::Prefs::Kind::Int:
        return "int";
    case engine::Prefs::Kind::Float:
        return "float";
    case engine::Prefs::Kind::String:
        break;
    }
    return "string";
}

std::optional<engine::Prefs::Kind> kindFromName(std::string_view name) {
    if (name == "int") return engine::Prefs::Kind::Int;
    if (name == "float") return engine::Prefs::Kind::Float;
    if (name == "string") return engine::Prefs::Kind::String;
    return std::nullopt;
}

} // namespace

AutomationDriver::AutomationDriver(engine::Engine& engine, DriverHost& host) : engine_(engine), host_(host) {}

std::string AutomationDriver::overlongLineAnswer() const {
    return json::serialize(fail("line too long; commands are one JSON object per line"));
}

std::string AutomationDriver::handle(std::string_view line) {
    json::object answer;
    const json::value* id = nullptr;
    json::value parsed;
    try {
        boost::system::error_code ec;
        parsed = json::parse(line, ec);
        if (ec) {
            answer = fail("not JSON: " + ec.message());
        } else if (!parsed.is_object()) {
            answer = fail("a command is a JSON object, like {\"cmd\":\"scene\"}");
        } else {
            id = parsed.get_object().if_contains("id");
            answer = dispatch(parsed.get_object());
        }
    } catch (const std::exception& e) {
        answer = fail(std::string("command failed: ") + e.what());
    } catch (...) {
        answer = fail("command failed");
    }
    if (id) answer["id"] = *id;
    return json::serialize(answer);
}

json::object AutomationDriver::dispatch(const json::object& cmd) {
    std::string error;
    const json::string* name = stringField(cmd, "cmd", true, error);
    if (!name) return fail(error);
    const std::string_view c = *name;
    if (c == "scene") return scene();
    if (c == "tree") return tree(cmd);
    if (c == "get") return get(cmd);
    if (c == "click") return click(cmd);
    if (c == "type") return type(cmd);
    if (c == "key") return key(cmd);
    if (c == "advance") return advance(cmd);
    if (c == "waitUntil") return waitUntil(cmd);
    if (c == "prefs") return prefs(cmd);
    if (c == "net") return net();
    if (c == "screenshot") return screenshot(cmd);
    if (c == "load") return load(cmd);
    if (c == "quit") return quit();
    return fail("unknown command \"" + clipped(c, 64) +
                "\" (known: scene, tree, get, click, type, key, advance, waitUntil, prefs, net, screenshot, "
                "load, quit)");
}

void AutomationDriver::addClock(json::object& answer) const {
    answer["time"] = engine_.time().realtime;
    answer["frame"] = engine_.time().frameCount;
}

json::object AutomationDriver::scene() {
    json::object a = ok();
    a["scene"] = engine_.scenes().activeSceneName();
    return a;
}

json::object AutomationDriver::tree(const json::object& cmd) {
    std::string error;
    const json::string* path = stringField(cmd, "path", false, error);
    if (!error.empty()) return fail(error);
    json::object a = ok();
    if (!path || trimPath(*path).empty()) {
        a["tree"] = engine::WidgetInspector::roots();
        return a;
    }
    engine::GameObject* o = engine_.find(trimPath(*path));
    if (!o) return fail("no object at \"" + std::string(trimPath(*path)) + "\"");
    a["tree"] = engine::WidgetInspector::tree(*o);
    return a;
}

json::object AutomationDriver::get(const json::object& cmd) {
    std::string error;
    const json::string* path = stringField(cmd, "path", true, error);
    if (!path) return fail(error);
    engine::GameObject* o = engine_.find(trimPath(*path));
    if (!o) return fail("no object at \"" + std::string(trimPath(*path)) + "\"");
    json::object a = ok();
    a["object"] = engine::WidgetInspector::describe(*o);
    return a;
}

json::object AutomationDriver::click(const json::object& cmd) {
    std::string error;
    const json::string* path = stringField(cmd, "path", true, error);
    if (!path) return fail(error);
    const std::string p(trimPath(*path));
    const auto result = engine_.eventSystem().click(p.empty() ? nullptr : engine_.find(p));
    if (!result) return fail("cannot click \"" + p + "\": " + result.error);
    return ok();
}

json::object AutomationDriver::type(const json::object& cmd) {
    std::string error;
    const json::string* path = stringField(cmd, "path", true, error);
    if (!path) return fail(error);
    const json::string* text = stringField(cmd, "text", true, error);
    if (!text) return fail(error);
    const std::string p(trimPath(*path));
    const auto result = engine_.eventSystem().type(p.empty() ? nullptr : engine_.find(p), *text);
    if (!result) return fail("cannot type into \"" + p + "\": " + result.error);
    return ok();
}

json::object AutomationDriver::key(const json::object& cmd) {
    std::string error;
    const json::string* name = stringField(cmd, "name", true, error);
    if (!name) return fail(error);
    if (*name != "back") return fail("unknown key \"" + clipped(*name, 32) + "\" (known: back)");
    engine_.pressBack();
    // The answer comes after the one frame that sees the key down.
    host_.frame();
    json::object a = ok();
    addClock(a);
    return a;
}

json::object AutomationDriver::load(const json::object& cmd) {
    std::string error;
    const json::string* name = stringField(cmd, "scene", true, error);
    if (!name) return fail(error);
    const std::string scene(name->subview());
    if (!engine_.scenes().hasScene(scene)) return fail("no scene named \"" + clipped(scene, 64) + "\"");
    engine_.scenes().loadSceneAsync(scene);
    // A load completes at the end of the frame that follows the request.
    host_.frame();
    json::object a = ok();
    a["scene"] = engine_.scenes().activeSceneName();
    addClock(a);
    return a;
}

json::object AutomationDriver::advance(const json::object& cmd) {
    std::string error;
    const auto seconds = secondsField(cmd, "seconds", true, error);
    if (!seconds) return fail(error);
    host_.advance(*seconds);
    json::object a = ok();
    addClock(a);
    return a;
}

json::value AutomationDriver::property(std::string_view path, std::string_view name) const {
    engine::GameObject* o = path.empty() ? nullptr : engine_.find(path);
    if (name == "exists") return o != nullptr;
    if (!o) return nullptr;
    json::object d = engine::WidgetInspector::describe(*o);
    if (auto* v = d.if_contains(name)) return *v;
    return nullptr;
}

json::object AutomationDriver::waitUntil(const json::object& cmd) {
    std::string error;
    const json::string* prop = stringField(cmd, "property", true, error);
    if (!prop) return fail(error);
    const bool sceneWait = *prop == "scene";
    const json::string* pathField = stringField(cmd, "path", !sceneWait, error);
    if (!error.empty()) return fail(error);
    const json::value* equals = cmd.if_contains("equals");
    if (!equals) return fail("missing \"equals\"");
    const double timeout = secondsField(cmd, "timeout", false, error).value_or(10.0);
    if (!error.empty()) return fail(error);
    const std::string path(trimPath(pathField ? std::string_view(*pathField) : std::string_view{}));

    auto current = [&]() -> json::value {
        if (sceneWait) return json::value(engine_.scenes().activeSceneName());
        return property(path, *prop);
    };
    json::value now = current();

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    while (!matches(now, *equals)) {
        if (Clock::now() >= deadline) {
            const std::string what =
                sceneWait ? std::string("the scene") : "\"" + path + "\" " + std::string(prop->subview());
            json::object a = fail("waitUntil timed out after " + brief(json::value(timeout)) + " s: " + what +
                                  " is " + brief(now) + ", not " + brief(*equals));
            a["value"] = now;
            addClock(a);
            return a;
        }
        host_.waitFrame();
        now = current();
    }
    json::object a = ok();
    a["value"] = now;
    addClock(a);
    return a;
}

json::object AutomationDriver::prefs(const json::object& cmd) {
    std::string error;
    const json::string* op = stringField(cmd, "op", true, error);
    if (!op) return fail(error);
    const json::string* keyName = stringField(cmd, "key", true, error);
    if (!keyName) return fail(error);
    if (keyName->empty()) return fail("\"key\" must not be empty");
    const json::string* typeName = stringField(cmd, "type", *op == "set", error);
    if (!error.empty()) return fail(error);
    std::optional<engine::Prefs::Kind> kind;
    if (typeName) {
        kind = kindFromName(*typeName);
        if (!kind) return fail("\"type\" must be \"int\", \"float\" or \"string\"");
    }
    engine::Prefs& store = engine::Prefs::instance();
    const std::string_view k = *keyName;

    if (*op == "get") {
        json::object a = ok();
        a["key"] = k;
        const auto stored = store.kindOf(k);
        a["exists"] = stored.has_value();
        if (stored) a["type"] = kindName(*stored);
        // Asked as another kind than it holds, a key reads as absent, as the screens would see it.
        if (!stored || (kind && *kind != *stored)) {
            a["value"] = nullptr;
        } else if (*stored == engine::Prefs::Kind::Int) {
            a["value"] = store.getInt(k);
        } else if (*stored == engine::Prefs::Kind::Float) {
            a["value"] = static_cast<double>(store.getFloat(k));
        } else {
            a["value"] = store.getString(k);
        }
        return a;
    }
    // A change the disk did not take is still seen by the game (from memory) but lost at exit, so
    // the driver must not call it done.
    auto notStored = [&](const char* what) {
        return fail("\"" + std::string(k) + "\" was " + what +
                    " for this run only; it is not stored: " + store.writeProblem());
    };
    if (*op == "set") {
        const json::value* value = cmd.if_contains("value");
        if (!value) return fail("missing \"value\"");
        bool stored = false;
        switch (*kind) {
        case engine::Prefs::Kind::Int: {
            const bool integral =
                value->is_int64() || value->is_uint64() ||
                (value->is_double() && std::trunc(value->get_double()) == value->get_double());
            const double d = value->is_number() ? value->to_number<double>() : 0;
            if (!value->is_number() || !integral || d < std::numeric_limits<int>::min() ||
                d > std::numeric_limits<int>::max())
                return fail("\"value\" must be a whole number that fits an int");
            stored = store.setInt(k, static_cast<int>(d));
            break;
        }
        case engine::Prefs::Kind::Float: {
            if (!value->is_number() || !std::isfinite(value->to_number<double>()) ||
                std::fabs(value->to_number<double>()) > std::numeric_limits<float>::max())
                return fail("\"value\" must be a finite number");
            stored = store.setFloat(k, static_cast<float>(value->to_number<double>()));
            break;
        }
        case engine::Prefs::Kind::String:
            if (!value->is_string()) return fail("\"value\" must be a string");
            stored = store.setString(k, value->get_string());
            break;
        }
        if (!stored) return notStored("set");
        json::object a = ok();
        a["key"] = k;
        return a;
    }
    if (*op == "delete") {
        const bool existed = store.hasKey(k);
        if (!store.deleteKey(k)) return notStored("deleted");
        json::object a = ok();
        a["key"] = k;
        a["existed"] = existed;
        return a;
    }
    return fail("\"op\" must be \"get\", \"set\" or \"delete\"");
}

json::object AutomationDriver::net() {
    auto& trace = net::WireTrace::process();
    const std::size_t dropped = trace.dropped();
    json::array messages;
    for (auto& e : trace.drain()) {
        json::object m;
        m["dir"] = e.direction == net::WireTrace::Direction::Sent ? "sent" : "received";
        m["cmd"] = e.command;
        boost::system::error_code ec;
        json::value param = json::parse(e.param, ec);
        m["param"] = ec ? json::value(e.param) : std::move(param);
        m["time"] = e.timeMs;
        messages.push_back(std::move(m));
    }
    json::object a = ok();
    a["messages"] = std::move(messages);
    a["dropped"] = dropped;
    return a;
}

json::object AutomationDriver::screenshot(const json::object& cmd) {
    std::string error;
    const json::string* file = stringField(cmd, "file", true, error);
    if (!file) return fail(error);
    if (file->empty()) return fail("\"file\" must not be empty");
    if (auto why = host_.screenshot(std::string(file->subview())); !why.empty()) return fail(why);
    json::object a = ok();
    a["file"] = *file;
    return a;
}

json::object AutomationDriver::quit() {
    quit_ = true;
    return ok();
}

} // namespace ludo::app
