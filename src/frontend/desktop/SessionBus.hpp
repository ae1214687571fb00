// SessionBus: the user's D-Bus session bus through GDBus, for the desktop services that talk to
// desktop components (notifications, the portal). The connection is made asynchronously and GLib's
// default main context is run without waiting from a kept engine object every frame, so no call
// ever blocks the frame. Without a session bus in the environment nothing is tried.
#pragma once

#include <functional>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace ludo::frontend::desktop {

class SessionBus {
public:
    /// The one bus of the process (made on first use).
    static SessionBus& instance();

    /// Runs `use` with the connection once it is there, or with null when there is none (no bus in
    /// the environment, or the connection failed); `why` then says why.
    void withConnection(std::function<void(GDBusConnection*, const std::string& why)> use);

    /// Runs what GLib has ready, without waiting (the frame pump calls it; tests may too).
    static void dispatch();

    ~SessionBus();

private:
    SessionBus();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ludo::frontend::desktop
