/*
 * Turns one line of JSON into one action on the running game and one line of JSON in reply.
 * `handle` parses the line and turns exceptions into failed answers, `dispatch` picks the
 * command's method by its exact name, and that method reads its fields, acts and builds the
 * answer. Objects are looked up by path for each command and described through the widget
 * inspector, while frames and screenshots are asked of the host. Time moves only where a command
 * asks the host for it, so answers carrying the clock take it after those frames. The service
 * commands work on the headless services alone and mask what they echo.
 */
#include "app/AutomationDriver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "app/DriverHost.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/ServiceRecord.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/WidgetInspector.hpp"
#include "frontend/headless/HeadlessAdService.hpp"
#include "frontend/headless/HeadlessDeepLinkService.hpp"
#include "frontend/headless/HeadlessImagePickerService.hpp"
#include "frontend/headless/HeadlessPushService.hpp"
#include "frontend/headless/HeadlessReviewService.hpp"
#include "frontend/headless/HeadlessSignInService.hpp"
#include "frontend/headless/HeadlessWebViewService.hpp"
#include "model/Constants.hpp"
#include "net/WireTrace.hpp"

namespace ludo::app {
namespace {

namespace json = boost::json;

// Starts a successful answer; the command then adds its own fields. A method that meets a problem
// later returns a new object from `fail`, so fields already filled in here do not leak into a
// refusal.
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
    // A JSON null counts as missing. An optional field that is absent gives a null pointer with
    // `error` still empty, so callers reading optional fields must test `error`, not the pointer.
    // The pointer leads into `cmd` and holds only as long as that object does.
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

// Both ends of the range are allowed, so 0 is a valid wait. The limit keeps one command from
// holding the driver without bound, and keeps the later conversion to clock ticks within range.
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

// Takes off one leading slash only: "/Canvas/Button" becomes "Canvas/Button", and "/" becomes an
// empty path, which callers treat in their own way. The result is a view into the caller's text.
std::string_view trimPath(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    return path;
}

// Numbers match within a small tolerance: positions and colours are floats on the engine side.
bool matches(const json::value& a, const json::value& b) {
    // The tolerance is absolute up to 1 and relative above it. For 0.5 against 0.5002 the gap of
    // 0.0002 exceeds 0.0001, so they differ; for 1000 against 1000.05 about 0.1 is allowed, so
    // they match.
    if (a.is_number() && b.is_number()) {
        const double x = a.to_number<double>(), y = b.to_number<double>();
        return std::fabs(x - y) <= 1e-4 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a == b;
}

// At most `n` bytes of `s`, never ending inside a UTF-8 sequence: answers must stay valid JSON text.
std::string clipped(std::string_view s, std::size_t n) {
    // The byte at `n` is the first one left out. While it is a UTF-8 continuation byte the cut
    // falls inside a character, so the cut moves back. Clipping "aé" (three bytes) to 2 finds a
    // continuation byte at 2, steps to 1, finds a lead byte there and returns "a".
    if (s.size() <= n) return std::string(s);
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

// Keeps values quoted in error messages short: at most 200 bytes of the serialized text, then
// three dots. The cut text need not be valid JSON, as it is only ever placed inside a message
// string.
std::string brief(const json::value& v) {
    std::string s = json::serialize(v);
    if (s.size() > 200) s = clipped(s, 200) + "...";
    return s;
}

// The names must stay in step with `kindFromName`, so that the type answered by a prefs "get" can
// be sent back in a "set". String takes the last return, which also gives the function a result
// for a value outside the enum.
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

// The match is exact and case-sensitive, and none stands for an unknown name. `prefs` turns that
// into a refusal instead of assuming a kind.
std::optional<engine::Prefs::Kind> kindFromName(std::string_view name) {
    if (name == "int") return engine::Prefs::Kind::Int;
    if (name == "float") return engine::Prefs::Kind::Float;
    if (name == "string") return engine::Prefs::Kind::String;
    return std::nullopt;
}

} // namespace

// `engine_` is asked directly for objects, scenes, input and the clock. `host_` is asked for
// whatever needs the surrounding loop: running frames, waiting for one and taking a screenshot.
AutomationDriver::AutomationDriver(engine::Engine& engine, DriverHost& host) : engine_(engine), host_(host) {}

// Gives the reply for a line that is not to be parsed at all. It carries no "id", since that could
// only come from the parsed command.
std::string AutomationDriver::overlongLineAnswer() const {
    return json::serialize(fail("line too long; commands are one JSON object per line"));
}

std::string AutomationDriver::handle(std::string_view line) {
    json::object answer;
    // `id` points into `parsed`, so `parsed` is declared outside the try block to be still alive
    // when the id is copied into the answer after it.
    const json::value* id = nullptr;
    json::value parsed;
    try {
        boost::system::error_code ec;
        // With an error code, bad syntax is reported in `ec` instead of thrown. The whole line
        // must be one JSON value: text left over after it is an error too.
        parsed = json::parse(line, ec);
        if (ec) {
            answer = fail("not JSON: " + ec.message());
        } else if (!parsed.is_object()) {
            answer = fail("a command is a JSON object, like {\"cmd\":\"scene\"}");
        } else {
            // The id is taken before the command runs, so a command that throws half-way still
            // gets its failure matched to the request. Lines that are not JSON, or not an object,
            // are answered without one.
            id = parsed.get_object().if_contains("id");
            answer = dispatch(parsed.get_object());
        }
    } catch (const std::exception& e) {
        answer = fail(std::string("command failed: ") + e.what());
    } catch (...) {
        answer = fail("command failed");
    }
    // Added last, because `answer` is replaced as a whole by the command or by a failure. The id
    // may be any JSON value and goes back as it came; a command without one gets none.
    if (id) answer["id"] = *id;
    return json::serialize(answer);
}

// Compares the name exactly, so "Scene" is unknown. Commands called without `cmd` ignore other
// fields on the line. A new command needs a branch here and its name in the list of the last
// message, where an unknown name is clipped to keep the answer short.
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
    if (c == "service") return service(cmd);
    if (c == "screenshot") return screenshot(cmd);
    if (c == "load") return load(cmd);
    if (c == "quit") return quit();
    return fail("unknown command \"" + clipped(c, 64) +
                "\" (known: scene, tree, get, click, type, key, advance, waitUntil, prefs, net, service, "
                "screenshot, load, quit)");
}

// Call this after a command has run its frames: the values are read at the moment of the call, and
// an earlier call would report the clock from before the effect.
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
    // The path is optional here, so a null pointer alone is no failure; only `error` tells a wrong
    // type from a path left out.
    if (!error.empty()) return fail(error);
    json::object a = ok();
    // No path, an empty one and "/" all ask for the whole hierarchy, so they are answered from the
    // roots without a lookup.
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
    // The object is looked up anew for each command and no pointer is kept, since frames run
    // between commands may destroy it.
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
    // An empty path is passed on as a null target, just as a failed lookup is. The event system
    // judges the target, and when it refuses, its own reason goes into the answer together with
    // the path.
    const auto result = engine_.eventSystem().click(p.empty() ? nullptr : engine_.find(p));
    if (!result) return fail("cannot click \"" + p + "\": " + result.error);
    return ok();
}

json::object AutomationDriver::type(const json::object& cmd) {
    std::string error;
    const json::string* path = stringField(cmd, "path", true, error);
    if (!path) return fail(error);
    // Both fields are read before any input is sent, so an incomplete command types nothing. An
    // empty "text" is present and therefore accepted; only a missing or null one is refused.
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
    // Refused before anything is pressed, so an unknown key costs no frame.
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
    // Checked before the request, so a misspelt name is answered at once and leaves the current
    // scene alone.
    if (!engine_.scenes().hasScene(scene)) return fail("no scene named \"" + clipped(scene, 64) + "\"");
    engine_.scenes().loadSceneAsync(scene);
    // A load completes at the end of the frame that follows the request.
    host_.frame();
    json::object a = ok();
    // Reports the scene that is active after the frame, not the name asked for, so the caller can
    // see what the load really led to.
    a["scene"] = engine_.scenes().activeSceneName();
    addClock(a);
    return a;
}

json::object AutomationDriver::advance(const json::object& cmd) {
    std::string error;
    // The range check comes first, so the host is given only finite times from 0 to the limit. The
    // clock in the answer is read after the host has returned.
    const auto seconds = secondsField(cmd, "seconds", true, error);
    if (!seconds) return fail(error);
    host_.advance(*seconds);
    json::object a = ok();
    addClock(a);
    return a;
}

json::value AutomationDriver::property(std::string_view path, std::string_view name) const {
    engine::GameObject* o = path.empty() ? nullptr : engine_.find(path);
    // "exists" is answered before the null check, because it is the one property a missing object
    // has: it reads false. Any other property of a missing object is null, and so is a name the
    // description lacks, so waiting for null also ends when the object is gone.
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
    // The property is read first because it decides whether a path is needed. The scene belongs to
    // no object, so for it a path may be left out and is not used if given.
    const bool sceneWait = *prop == "scene";
    const json::string* pathField = stringField(cmd, "path", !sceneWait, error);
    if (!error.empty()) return fail(error);
    // Looked up directly and not through a field reader, since null is a proper value to wait for
    // here. Only a key that is absent altogether is refused.
    const json::value* equals = cmd.if_contains("equals");
    if (!equals) return fail("missing \"equals\"");
    // A timeout of the wrong type or range also yields 10 here; the check of `error` on the next
    // line is what stops it from passing as the default.
    const double timeout = secondsField(cmd, "timeout", false, error).value_or(10.0);
    if (!error.empty()) return fail(error);
    const std::string path(trimPath(pathField ? std::string_view(*pathField) : std::string_view{}));

    // Finds the value from scratch on each call. The object may be created, destroyed or replaced
    // between two frames, so a pointer held across `waitFrame` could dangle.
    auto current = [&]() -> json::value {
        if (sceneWait) return json::value(engine_.scenes().activeSceneName());
        return property(path, *prop);
    };
    json::value now = current();

    using Clock = std::chrono::steady_clock;
    // The deadline is in real time on a steady clock, so changes to the system clock neither
    // shorten nor stretch the wait.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    // The value is compared before the deadline is looked at. With a timeout of 0 a value that
    // already matches succeeds and any other fails without a frame. With 0.05 s and frames of 20
    // ms the checks fall at about 0, 20, 40 and 60 ms, and a match at 60 ms still counts.
    while (!matches(now, *equals)) {
        if (Clock::now() >= deadline) {
            const std::string what =
                sceneWait ? std::string("the scene") : "\"" + path + "\" " + std::string(prop->subview());
            json::object a = fail("waitUntil timed out after " + brief(json::value(timeout)) + " s: " + what +
                                  " is " + brief(now) + ", not " + brief(*equals));
            // A timeout also hands back the last value seen, whole, as the message holds only a
            // shortened form.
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
    // Only "set" needs a type, since the store keeps a kind with each key. For "get" it narrows
    // the question. A type that is given must be a known one whatever the operation.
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
        // "exists" and "type" tell what is stored, whatever kind was asked for. A key holding the
        // int 5 asked as "float" answers exists true, type "int" and value null.
        const auto stored = store.kindOf(k);
        a["exists"] = stored.has_value();
        if (stored) a["type"] = kindName(*stored);
        // Asked as another kind than it holds, a key reads as absent, as the screens would see it.
        if (!stored || (kind && *kind != *stored)) {
            a["value"] = nullptr;
        } else if (*stored == engine::Prefs::Kind::Int) {
            a["value"] = store.getInt(k);
        } else if (*stored == engine::Prefs::Kind::Float) {
            // The float is widened as it is, so its rounding shows: 0.1 held as a float reads as
            // about 0.10000000149. Compare such values with a tolerance.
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
        // `kind` holds a value here: the type is required for "set", and an unknown name was
        // refused above.
        switch (*kind) {
        case engine::Prefs::Kind::Int: {
            // A fraction-free double counts as whole, since many JSON writers send 3 as 3.0. So
            // 3.0 is stored as 3, while 3.5 is refused.
            const bool integral =
                value->is_int64() || value->is_uint64() ||
                (value->is_double() && std::trunc(value->get_double()) == value->get_double());
            // Non-numbers get 0 so that the conversion is not tried on them; the test below
            // refuses them by their type. The range is compared as double, which holds every int
            // exactly, and before the cast, so 2147483648 is refused and not wrapped.
            const double d = value->is_number() ? value->to_number<double>() : 0;
            if (!value->is_number() || !integral || d < std::numeric_limits<int>::min() ||
                d > std::numeric_limits<int>::max())
                return fail("\"value\" must be a whole number that fits an int");
            stored = store.setInt(k, static_cast<int>(d));
            break;
        }
        case engine::Prefs::Kind::Float: {
            // The size is checked while the value is still a double, because casting one beyond
            // the float range is undefined. 1e39 is refused; a value within range is rounded to a
            // float.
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
        // Must be read before the deletion, which would make it false. It lets the caller tell a
        // removed key from one that was not there.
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
    // Read before the entries are drained, so whatever draining does to the count cannot alter the
    // answer.
    const std::size_t dropped = trace.dropped();
    json::array messages;
    for (auto& e : trace.drain()) {
        json::object m;
        m["dir"] = e.direction == net::WireTrace::Direction::Sent ? "sent" : "received";
        m["cmd"] = e.command;
        boost::system::error_code ec;
        // The traced parameter is text. When it parses as JSON it is nested as a real value, so
        // {"a":1} arrives as an object and not as an escaped string; text such as abc that does
        // not parse is kept as a plain string.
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

// --- platform services ------------------------------------------------------------------------------

namespace {

// Used only in error messages. It must be kept in step with the names that
// `AutomationDriver::service` compares against.
constexpr const char* kServiceNames =
    "signIn, imagePicker, push, deepLinks, webView, share, review, urlOpener, adverts, notifications";

// The open page and its cookies as the driver may show them: a cookie's value never, only whether it
// carries the stored access token.
json::object webViewPage(const frontend::HeadlessWebViewService& s, json::object a) {
    a["open"] = s.isOpen();
    // With no page open the answer holds just "open": false. This check also guards `back()`
    // below, which must not be called on an empty list.
    if (!s.isOpen() || s.opened.empty()) return a;
    const engine::WebViewRequest& r = s.opened.back();
    a["url"] = engine::ServiceRecord::maskedAddress(r.url);
    a["current"] = engine::ServiceRecord::maskedAddress(s.currentUrl());
    // With no stored token this becomes an empty text, which the comparison below excludes
    // explicitly.
    const std::string token = engine::ProtectedStore::instance()
                                  .get(LudoGame::Constants::PKeys::ACCESS_TOKEN)
                                  .value_or(std::string());
    json::array cookies;
    for (const auto& c : r.cookies) {
        // The first '=' splits name from value, so "a=b=c" gives the name "a" and the value "b=c".
        // Without any '=' the whole text is the name and the value is empty.
        const auto eq = c.cookie.find('=');
        const std::string cookieName = c.cookie.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : c.cookie.substr(eq + 1);
        // The token must be non-empty to match; otherwise a cookie with an empty value would seem
        // to carry the token when none is stored.
        cookies.push_back(json::object{{"address", engine::ServiceRecord::maskedAddress(c.address)},
                                       {"name", cookieName},
                                       {"secure", c.secure},
                                       {"httpOnly", c.httpOnly},
                                       {"matchesStoredToken", !token.empty() && value == token}});
    }
    a["cookies"] = std::move(cookies);
    json::array schemes;
    for (const auto& scheme : r.caughtSchemes)
        schemes.emplace_back(scheme);
    a["caughtSchemes"] = std::move(schemes);
    return a;
}

// None means absent or null, and also a wrong type with `error` set. Callers that apply a default
// with `value_or` must therefore test `error` afterwards. `where` is only a prefix for the
// message, as in "result.ok".
std::optional<bool> boolField(const json::object& o, std::string_view name, std::string_view where,
                              std::string& error) {
    const json::value* v = o.if_contains(name);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_bool()) {
        error = "\"" + std::string(where) + std::string(name) + "\" must be true or false";
        return std::nullopt;
    }
    return v->get_bool();
}

// A text member of a nested object (`where` names the object in messages, "result." for instance).
std::optional<std::string> textField(const json::object& o, std::string_view name, std::string_view where,
                                     std::string& error) {
    // Unlike `stringField` this returns a copy, so callers can move the text straight into the
    // result they build.
    const json::value* v = o.if_contains(name);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
        error = "\"" + std::string(where) + std::string(name) + "\" must be a string";
        return std::nullopt;
    }
    return std::string(v->get_string());
}

// There is no optional form: a null return always comes with `error` set, so testing the pointer
// is enough.
const json::object* objectField(const json::object& cmd, std::string_view name, std::string& error) {
    const json::value* v = cmd.if_contains(name);
    if (!v || v->is_null()) {
        error = "missing \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (!v->is_object()) {
        error = "\"" + std::string(name) + "\" must be an object";
        return nullptr;
    }
    return &v->get_object();
}

// Completes the answer to an injection. The callers count the handlers after the event has been
// raised, so a handler that unsubscribes while handling it is not in the figure. A count of 0
// tells the caller that nobody is listening.
json::object delivered(json::object a, json::object what, std::size_t listeners) {
    a["delivered"] = engine::ServiceRecord::masked(what);
    a["listeners"] = listeners;
    return a;
}

// Reached when the cast to the headless class gives null, which happens both for another
// implementation and for a service that is not set.
json::object notHeadless(std::string_view service) {
    return fail("the " + std::string(service) +
                " service of this run is not the headless one; it takes no answers or injections");
}

json::object unknownOp(std::string_view service, std::string_view op, const char* known) {
    return fail("unknown op \"" + clipped(op, 32) + "\" for " + std::string(service) + " (known: " + known +
                ")");
}

// Answers one pending sign-in: the named provider's, or the first in the waiting list when none is
// named. All of the result is checked before the service is told, so a refused command leaves the
// sign-in waiting.
json::object signInAnswer(frontend::HeadlessSignInService& s, const json::object& cmd, json::object a) {
    std::string error;
    const json::string* providerName = stringField(cmd, "provider", false, error);
    if (!error.empty()) return fail(error);
    const json::object* r = objectField(cmd, "result", error);
    if (!r) return fail(error);
    const auto waiting = s.waiting();
    std::optional<engine::SignInProvider> provider;
    if (providerName) {
        if (*providerName == "google")
            provider = engine::SignInProvider::Google;
        else if (*providerName == "facebook")
            provider = engine::SignInProvider::Facebook;
        else
            return fail("\"provider\" must be \"google\" or \"facebook\"");
    } else if (!waiting.empty()) {
        provider = waiting.front();
    }
    // `provider` is empty only when none was named and nobody waits. A named one must be in the
    // list as well: with only google waiting, an answer for facebook is refused.
    if (!provider || std::find(waiting.begin(), waiting.end(), *provider) == waiting.end())
        return fail(providerName
                        ? "no " + std::string(providerName->subview()) + " sign-in is waiting for an answer"
                        : std::string("no sign-in is waiting for an answer"));

    engine::SignInResult result;
    // The readers leave `error` alone on success, so a run of them can share it and be tested once
    // below. The local `error` is about the command; `result.error` is the text handed to the
    // game.
    result.ok = boolField(*r, "ok", "result.", error).value_or(false);
    result.cancelled = boolField(*r, "cancelled", "result.", error).value_or(false);
    // `texts` and `names` are paired by position, so a field added to one needs its partner at the
    // same place in the other. The loop stops at the first bad field, and a field left out keeps
    // the result's default.
    std::string* texts[] = {&result.error, &result.id,       &result.displayName,
                            &result.email, &result.photoUrl, &result.accessToken};
    const char* names[] = {"error", "id", "displayName", "email", "photoUrl", "accessToken"};
    for (std::size_t i = 0; i < std::size(names) && error.empty(); ++i)
        if (auto t = textField(*r, names[i], "result.", error)) *texts[i] = std::move(*t);
    // The plug-in's raw answer is a JSON text; an object is taken as that text.
    if (const json::value* raw = r->if_contains("raw"); raw && !raw->is_null() && error.empty()) {
        // An object is serialized because the result carries text, sparing the caller from
        // escaping JSON inside JSON.
        if (raw->is_string())
            result.raw = raw->get_string();
        else if (raw->is_object())
            result.raw = json::serialize(*raw);
        else
            error = "\"result.raw\" must be a string or an object";
    }
    if (!error.empty()) return fail(error);
    // Both false is allowed and stands for a sign-in that failed, with its reason in "error".
    if (result.ok && result.cancelled) return fail("\"result\" cannot be both ok and cancelled");

    s.answer(*provider, result);
    a["provider"] = frontend::HeadlessSignInService::providerName(*provider);
    a["delivered"] = engine::ServiceRecord::masked(json::object{{"ok", result.ok},
                                                                {"cancelled", result.cancelled},
                                                                {"error", result.error},
                                                                {"id", result.id},
                                                                {"displayName", result.displayName},
                                                                {"email", result.email},
                                                                {"photoUrl", result.photoUrl},
                                                                {"accessToken", result.accessToken},
                                                                {"raw", result.raw}});
    return a;
}

json::object pickerAnswer(frontend::HeadlessImagePickerService& s, const json::object& cmd, json::object a) {
    std::string error;
    const json::string* file = stringField(cmd, "file", false, error);
    // Each later read is skipped once `error` is set, so the message names the first bad field.
    const json::string* failure = error.empty() ? stringField(cmd, "failure", false, error) : nullptr;
    const auto cancel = error.empty() ? boolField(cmd, "cancel", "", error) : std::nullopt;
    if (!error.empty()) return fail(error);
    const int given = (file ? 1 : 0) + (failure ? 1 : 0) + (cancel.value_or(false) ? 1 : 0);
    if (given != 1) return fail("an image picker answer has one of \"file\", \"failure\" or \"cancel\":true");
    // Tested after the shape of the command, so a malformed answer is reported as such even when
    // no pick is waiting.
    if (s.waiting() == 0) return fail("no image pick is waiting for an answer");
    if (cancel) {
        s.cancel();
        a["delivered"] = json::object{{"cancel", true}};
        return a;
    }
    engine::ImagePickAnswer answer;
    if (file) {
        // The error code form makes a failed lookup count as no file instead of throwing.
        // Directories are refused too, as only a regular file passes.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(file->subview())), ec))
            return fail("no file at \"" + clipped(*file, 200) + "\"");
        answer.kind = engine::ImagePickAnswer::Kind::File;
        answer.file = std::string(file->subview());
        a["delivered"] = json::object{{"file", *file}};
    } else {
        answer.kind = engine::ImagePickAnswer::Kind::Failure;
        answer.failure = failure->subview();
        a["delivered"] = json::object{{"failure", *failure}};
    }
    s.answer(answer);
    return a;
}

json::object pushInject(frontend::HeadlessPushService& s, const json::object& cmd, json::object a) {
    std::string error;
    const json::string* token = stringField(cmd, "token", false, error);
    if (!error.empty()) return fail(error);
    // Presence is tested apart from the value, so a null message still clashes with a token.
    // Without a token, `objectField` then reports it as missing.
    const bool hasMessage = cmd.contains("message");
    if (token && hasMessage) return fail("a push injection has \"message\" or \"token\", not both");
    if (token) {
        s.deliverToken(std::string(token->subview()));
        return delivered(std::move(a), {{"token", *token}}, s.tokenEvent.handlerCount());
    }
    if (!hasMessage) return fail("missing \"message\" (or \"token\")");
    const json::object* m = objectField(cmd, "message", error);
    if (!m) return fail(error);
    engine::PushMessage message;
    if (auto t = textField(*m, "title", "message.", error)) message.title = std::move(*t);
    if (auto t = textField(*m, "body", "message.", error)) message.body = std::move(*t);
    // A message has a visible part when it says so, or else when it has a title or a body.
    const auto shown = boolField(*m, "notification", "message.", error);
    if (!error.empty()) return fail(error);
    // A title alone gives true and data alone gives false. An explicit "notification" wins over
    // both, so a message with a title can still be sent as a silent one.
    message.hasNotification = shown.value_or(!message.title.empty() || !message.body.empty());
    if (const json::value* data = m->if_contains("data"); data && !data->is_null()) {
        if (!data->is_object()) return fail("\"message.data\" must be an object of strings");
        for (const auto& kv : data->get_object()) {
            // Numbers are refused and not converted: {"n":5} fails while {"n":"5"} passes. All
            // this happens before the delivery, so a bad entry means no message is sent.
            if (!kv.value().is_string()) return fail("\"message.data\" values must be strings");
            message.data[std::string(kv.key())] = kv.value().get_string();
        }
    }
    // Built from the finished message and not from the command, so the caller sees the defaults
    // that were filled in, such as the derived "notification".
    json::object echo{
        {"notification", message.hasNotification}, {"title", message.title}, {"body", message.body}};
    json::object data;
    for (const auto& [k, v] : message.data)
        data[k] = v;
    echo["data"] = std::move(data);
    s.deliverMessage(message);
    return delivered(std::move(a), {{"message", std::move(echo)}}, s.messageEvent.handlerCount());
}

json::object advertInject(frontend::HeadlessAdService& s, const json::object& cmd, json::object a) {
    std::string error;
    const json::string* event = stringField(cmd, "event", true, error);
    if (!event) return fail(error);
    const json::string* advert = stringField(cmd, "advert", false, error);
    const json::string* reason = error.empty() ? stringField(cmd, "reason", false, error) : nullptr;
    if (!error.empty()) return fail(error);
    // An advert left out means the rewarded one. The fields set from here on are dropped when a
    // later check fails, because `fail` starts a new object.
    const std::string kind = advert ? std::string(advert->subview()) : "rewarded";
    a["advert"] = kind;
    a["event"] = *event;
    if (kind == "interstitial") {
        if (*event != "loaded") return fail("an interstitial advert takes the event \"loaded\"");
        s.finishInterstitialLoad();
        return a;
    }
    if (kind != "rewarded") return fail("\"advert\" must be \"rewarded\" or \"interstitial\"");
    if (*event == "loaded") {
        s.finishRewardedLoad(true);
        a["listeners"] = s.rewardedLoadedEvent.handlerCount();
    } else if (*event == "failed") {
        // The reason is used only for this event and has a default, so a failure always reaches
        // the game with some text.
        const std::string why = reason ? std::string(reason->subview()) : "no fill";
        s.finishRewardedLoad(false, why);
        a["listeners"] = s.rewardedFailedEvent.handlerCount();
    } else if (*event == "earned" || *event == "closed") {
        // A watched video earns and then closes, as the network reports it.
        const bool earned = *event == "earned";
        s.finishRewarded(earned);
        // The count is for the event that was named: "earned" reports the reward handlers, not
        // those listening for the close.
        a["listeners"] = earned ? s.rewardEarnedEvent.handlerCount() : s.rewardedClosedEvent.handlerCount();
    } else {
        return fail("unknown advert event \"" + clipped(*event, 32) +
                    "\" (known: loaded, failed, earned, closed)");
    }
    return a;
}

} // namespace

json::object AutomationDriver::service(const json::object& cmd) {
    std::string error;
    const json::string* serviceName = stringField(cmd, "service", false, error);
    if (!error.empty()) return fail(error);
    const json::string* opName = stringField(cmd, "op", false, error);
    if (!error.empty()) return fail(error);
    engine::Services& services = engine::Services::instance();

    // With neither field the command lists what the game asked of its services and what is still
    // waiting. With only one of them it is refused below.
    if (!serviceName && !opName) {
        auto& record = engine::ServiceRecord::process();
        const std::size_t dropped = record.dropped();
        json::array asked;
        for (auto& e : record.drain()) {
            json::object entry;
            entry["service"] = e.service;
            entry["op"] = e.op;
            // The request's own fields are laid flat beside the fixed ones, so they must not be
            // called "service" or "op", which they would overwrite. "time" is set afterwards and
            // wins.
            for (auto& kv : e.fields)
                entry[kv.key()] = std::move(kv.value());
            entry["time"] = e.timeMs;
            asked.push_back(std::move(entry));
        }
        json::object waiting;
        // Only headless services can be asked what they are waiting for. For any other
        // implementation the key is left out, which differs from an empty list.
        if (auto* s = dynamic_cast<frontend::HeadlessSignInService*>(services.signIn.get())) {
            json::array providers;
            for (auto p : s->waiting())
                providers.emplace_back(frontend::HeadlessSignInService::providerName(p));
            waiting["signIn"] = std::move(providers);
        }
        if (auto* s = dynamic_cast<frontend::HeadlessImagePickerService*>(services.imagePicker.get()))
            waiting["imagePicker"] = s->waiting();
        if (auto* s = dynamic_cast<frontend::HeadlessReviewService*>(services.review.get()))
            waiting["review"] = s->waiting();
        json::object a = ok();
        a["asked"] = std::move(asked);
        a["dropped"] = dropped;
        a["waiting"] = std::move(waiting);
        return a;
    }
    if (!serviceName) return fail("missing \"service\" (one of " + std::string(kServiceNames) + ")");
    if (!opName) return fail("missing \"op\"");
    const std::string_view name = *serviceName, op = *opName;
    // This answer is moved into the helper that handles the service. On refusal the helper returns
    // a failure in its place, without these fields.
    json::object a = ok();
    a["service"] = name;
    a["op"] = op;

    if (name == "signIn") {
        if (op != "answer") return unknownOp(name, op, "answer");
        auto* s = dynamic_cast<frontend::HeadlessSignInService*>(services.signIn.get());
        return s ? signInAnswer(*s, cmd, std::move(a)) : notHeadless(name);
    }
    if (name == "imagePicker") {
        if (op != "answer") return unknownOp(name, op, "answer");
        auto* s = dynamic_cast<frontend::HeadlessImagePickerService*>(services.imagePicker.get());
        return s ? pickerAnswer(*s, cmd, std::move(a)) : notHeadless(name);
    }
    if (name == "review") {
        if (op != "answer") return unknownOp(name, op, "answer");
        auto* s = dynamic_cast<frontend::HeadlessReviewService*>(services.review.get());
        if (!s) return notHeadless(name);
        const json::string* why = stringField(cmd, "error", false, error);
        if (!error.empty()) return fail(error);
        // The service itself tells whether a prompt was waiting, so no separate check is made.
        // Without "error" it receives an empty text.
        if (!s->finish(why ? std::string(why->subview()) : std::string()))
            return fail("no review prompt is waiting for an answer");
        return a;
    }
    if (name == "push") {
        if (op != "inject") return unknownOp(name, op, "inject");
        auto* s = dynamic_cast<frontend::HeadlessPushService*>(services.push.get());
        return s ? pushInject(*s, cmd, std::move(a)) : notHeadless(name);
    }
    if (name == "deepLinks") {
        if (op != "inject") return unknownOp(name, op, "inject");
        auto* s = dynamic_cast<frontend::HeadlessDeepLinkService*>(services.deepLinks.get());
        if (!s) return notHeadless(name);
        const json::string* link = stringField(cmd, "link", true, error);
        if (!link) return fail(error);
        s->activate(std::string(link->subview()));
        return delivered(std::move(a), {{"link", *link}}, s->linkEvent.handlerCount());
    }
    if (name == "webView") {
        if (op != "inject" && op != "page") return unknownOp(name, op, "inject, page");
        auto* s = dynamic_cast<frontend::HeadlessWebViewService*>(services.webView.get());
        if (!s) return notHeadless(name);
        // "page" only reads, so it needs no address and is answered even when no page is open.
        // "inject" moves the page.
        if (op == "page") return webViewPage(*s, std::move(a));
        const json::string* address = stringField(cmd, "address", true, error);
        if (!address) return fail(error);
        // There are three outcomes: no page open is a failure, a caught address goes to the game's
        // handlers and so reports their number, and a plain page change reports only the address.
        // "current" is read afterwards, so it shows where the navigation ended.
        const auto how = s->navigate(std::string(address->subview()));
        if (how == frontend::HeadlessWebViewService::Navigation::NoPage) return fail("no web page is open");
        a["navigation"] = how == frontend::HeadlessWebViewService::Navigation::Caught ? "caught" : "page";
        a["current"] = engine::ServiceRecord::maskedAddress(s->currentUrl());
        if (how == frontend::HeadlessWebViewService::Navigation::Caught)
            return delivered(std::move(a), {{"address", *address}}, s->messageEvent.handlerCount());
        a["delivered"] = engine::ServiceRecord::masked(json::object{{"address", *address}});
        return a;
    }
    if (name == "adverts") {
        if (op != "inject") return unknownOp(name, op, "inject");
        auto* s = dynamic_cast<frontend::HeadlessAdService*>(services.adverts.get());
        return s ? advertInject(*s, cmd, std::move(a)) : notHeadless(name);
    }
    // These services have requests but no replies to script, so the message points to the listing
    // form of the command.
    if (name == "share" || name == "urlOpener" || name == "notifications")
        return fail(std::string(name) +
                    " takes no answers or injections; {\"cmd\":\"service\"} lists what it was asked");
    return fail("unknown service \"" + clipped(name, 32) + "\" (known: " + kServiceNames + ")");
}

json::object AutomationDriver::screenshot(const json::object& cmd) {
    std::string error;
    const json::string* file = stringField(cmd, "file", true, error);
    if (!file) return fail(error);
    if (file->empty()) return fail("\"file\" must not be empty");
    // The host returns the reason for a failure, and an empty text means success. The file name is
    // passed on as it was given.
    if (auto why = host_.screenshot(std::string(file->subview())); !why.empty()) return fail(why);
    json::object a = ok();
    a["file"] = *file;
    return a;
}

json::object AutomationDriver::quit() {
    // Only raises the flag, so the command returns normally and its answer can still be sent
    // before the run ends.
    quit_ = true;
    return ok();
}

} // namespace ludo::app
