// AutomationDriver: answers the automation protocol, one JSON object per line in, one JSON line out.
//
// Every answer is {"ok":true,...} or {"ok":false,"error":"..."}; an "id" in the command is copied
// into its answer. A bad line (not JSON, not an object, no or unknown "cmd", a field of the wrong
// type) gets an error answer and the driver carries on. Commands:
//
//   scene                        "scene": the active scene's name
//   tree [path]                  "tree": the object at path (or every root) with its children
//   get path                     "object": the object's state and what its widgets hold
//   click path                   presses the button or toggle there as a tap would
//   type path text               sets an input field's text as typing would
//   key name                     "back": holds the back key for one frame
//   advance seconds              headless: runs frames of virtual time (window: lets real time
//                                pass); answers "time" and "frame"
//   waitUntil path property equals timeout
//                                runs frames while real time passes until the property matches
//   prefs op key [type] [value]  get / set / delete a stored setting (int, float, string)
//   net                          game-server messages since the last call, credentials masked
//   service [service op ...]     without "service": what the client asked of its platform services
//                                since the last call ("asked"), credentials masked, and what waits
//                                for an answer; with "service" and "op": answers a waiting request
//                                or injects an event into a headless service (see service())
//   screenshot file              writes a PNG of the window
//   quit                         ends the program cleanly
//
// Nothing the driver writes carries a secret: settings values are not reachable through it, and the
// message and service records mask credentials before they keep them; what the service command
// delivers to the client is echoed masked too.
#pragma once

#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace ludo::engine {
class Engine;
class GameObject;
} // namespace ludo::engine

namespace ludo::app {

class DriverHost;

class AutomationDriver {
public:
    AutomationDriver(engine::Engine& engine, DriverHost& host);

    /// Answers one line of input (without its newline). Never throws.
    std::string handle(std::string_view line);
    /// The answer to a line that was too long to read.
    std::string overlongLineAnswer() const;
    /// Set once a quit command was answered.
    bool quitRequested() const { return quit_; }

    /// Longest advance or wait one command may ask for, in seconds.
    static constexpr double maxSeconds = 3600;

private:
    boost::json::object dispatch(const boost::json::object& cmd);

    boost::json::object scene();
    boost::json::object load(const boost::json::object& cmd);
    boost::json::object tree(const boost::json::object& cmd);
    boost::json::object get(const boost::json::object& cmd);
    boost::json::object click(const boost::json::object& cmd);
    boost::json::object type(const boost::json::object& cmd);
    boost::json::object key(const boost::json::object& cmd);
    boost::json::object advance(const boost::json::object& cmd);
    boost::json::object waitUntil(const boost::json::object& cmd);
    boost::json::object prefs(const boost::json::object& cmd);
    boost::json::object net();
    /// The platform services: the record of requests, or an answer or injection:
    ///   signIn answer [provider] result    completes the oldest waiting sign-in
    ///   imagePicker answer file|failure|cancel
    ///   review answer [error]
    ///   push inject message|token          raises a message or a new token
    ///   deepLinks inject link              a link arrives while the app runs
    ///   webView inject address             the open page navigates there
    ///   adverts inject event [advert] [reason]
    ///                                      loaded, failed, earned or closed (rewarded), or loaded
    ///                                      (interstitial)
    /// Only a headless service takes answers and injections.
    boost::json::object service(const boost::json::object& cmd);
    boost::json::object screenshot(const boost::json::object& cmd);
    boost::json::object quit();

    /// The clock part of answers that move time: "time" (unscaled seconds) and "frame".
    void addClock(boost::json::object& answer) const;
    /// The property `name` of the object at `path` as "get" reports it ("exists" too); null when the
    /// object is missing or has no such property.
    boost::json::value property(std::string_view path, std::string_view name) const;

    engine::Engine& engine_;
    DriverHost& host_;
    bool quit_ = false;
};

} // namespace ludo::app
