/*
 * Opens the D-Bus session connection once, on first demand, and gives it to every caller of
 * withConnection(). Callers that come while it is being made wait in a queue, which the GLib
 * callback empties through finish(); later ones are served at once. That callback runs only when
 * GLib's main context is iterated, which a component does each frame through dispatch().
 */
#include "frontend/desktop/SessionBus.hpp"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gio/gio.h>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace ludo::frontend::desktop {

namespace {

class GlibPump final : public engine::Component {
protected:
    void update() override { SessionBus::dispatch(); }
};

// Whether the environment names a session bus. Without one GLib would try to start a bus through X11,
// a child process the game should not spawn on its own.
bool busInEnvironment() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    // The fallback is a socket named "bus" in the runtime folder, which GLib also tries when the
    // address variable is unset. The error_code overload keeps a failed lookup from throwing.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

} // namespace

// ready and failed are final: the outcome is kept for the life of the process and no second
// attempt is made. connection is non-null only in ready.
struct SessionBus::Impl {
    enum class State { idle, connecting, ready, failed };
    State state = State::idle;
    GDBusConnection* connection = nullptr;
    std::string why;
    std::vector<std::function<void(GDBusConnection*, const std::string&)>> waiting;
    bool pumping = false;

    // Call this only once state is final. A callback may call withConnection() again; it is then
    // served directly and does not touch the list being walked.
    void finish() {
        auto run = std::move(waiting);
        waiting.clear();
        for (auto& use : run)
            use(connection, why);
    }
};

SessionBus::SessionBus() : impl_(std::make_unique<Impl>()) {}

SessionBus::~SessionBus() {
    if (impl_->connection) g_object_unref(impl_->connection);
}

SessionBus& SessionBus::instance() {
    static SessionBus bus;
    return bus;
}

void SessionBus::dispatch() {
    // A bounded number of rounds: a busy context must not hold the frame either.
    for (int i = 0; i < 32 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void SessionBus::withConnection(std::function<void(GDBusConnection*, const std::string&)> use) {
    Impl& d = *impl_;
    // If there is no engine yet, pumping stays false and a later call tries again. Until then
    // somebody else must call dispatch() for a pending connection to finish.
    if (!d.pumping && engine::Engine::exists()) {
        auto& engine = engine::Engine::instance();
        auto& object = engine.createObject("SessionBus");
        engine.dontDestroyOnLoad(object);
        object.addComponent<GlibPump>();
        d.pumping = true;
    }
    switch (d.state) {
    case Impl::State::ready:
    case Impl::State::failed:
        // Here `use` runs before withConnection() returns, while in the connecting state it runs
        // later, from dispatch(). Callers must cope with both.
        use(d.connection, d.why);
        return;
    case Impl::State::connecting:
        d.waiting.push_back(std::move(use));
        return;
    case Impl::State::idle:
        break;
    }
    if (!busInEnvironment()) {
        d.state = Impl::State::failed;
        d.why = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        use(nullptr, d.why);
        return;
    }
    // State and queue are set before the request starts, so the callback finds the first caller
    // waiting and further calls join the queue instead of asking again.
    d.state = Impl::State::connecting;
    d.waiting.push_back(std::move(use));
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // The raw pointer stays valid because Impl belongs to the static instance, which lives
            // until the process exits.
            auto* self = static_cast<Impl*>(data);
            GError* error = nullptr;
            self->connection = g_bus_get_finish(result, &error);
            if (self->connection) {
                self->state = Impl::State::ready;
            } else {
                self->state = Impl::State::failed;
                // The message is copied into why, as the GError is freed below.
                self->why = error ? error->message : "the session bus cannot be reached";
                engine::Log::warn("desktop: {}", self->why);
            }
            if (error) g_error_free(error);
            self->finish();
        },
        &d);
}

} // namespace ludo::frontend::desktop
