// ServerHarness: a whole ludo-server (game server and, on request, the HTTPS API) on loopback ports
// chosen by the system, with an in-memory database and fast match timings, for tests that talk to
// it with the real client classes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "net/PvServer.hpp"
#include "server/ApiServer.hpp"
#include "server/Database.hpp"
#include "server/GameServer.hpp"
#include "server/PasswordHasher.hpp"
#include "server/ServerConfig.hpp"
#include "server/TlsIdentity.hpp"

namespace ludo::server::testing {

// Runs a complete server inside the test process and gives tests a client to talk to it. The
// harness drives the game server on a thread of its own, while Client does its network work only
// when the test pumps it, so its events arrive on the test's thread. A test usually builds a
// harness, seeds an account, logs a Client in with the returned token and then waits for commands
// in the recorded events. The short waits and zero animation times keep whole matches quick, and
// the constant dice seed is the same for each harness.
inline ServerConfig fastConfig() {
    ServerConfig c;
    c.gamePort = 0;
    c.apiPort = 0;
    c.databasePath = ":memory:";
    c.botWaitSeconds = 0.3;
    c.playerWaitSeconds = 0.3;
    c.gameWaitSeconds = 0.05;
    c.initSeconds = 0.05;
    c.botThinkSeconds = 0.005;
    c.moveSecondsPerSquare = 0.0;
    c.captureSecondsPerSquare = 0.0;
    c.captureDropSeconds = 0.0;
    c.settleSeconds = 0.0;
    c.rollShownSeconds = 0.0;
    c.exitDelaySeconds = 0.01;
    c.turnSeconds = 20;
    c.diceSeed = 7;
    return c;
}

class ServerHarness {
public:
    // The game server is started before the thread that runs io_ exists, so nothing else touches
    // it during the start. The API is built only on request; its two callbacks reach into game_ to
    // push a profile and to ask for the port.
    explicit ServerHarness(ServerConfig config = fastConfig(), bool withApi = false)
        : config_(std::move(config)), db_(config_.databasePath), game_(io_, config_, db_),
          work_(boost::asio::make_work_guard(io_)) {
        game_.start();
        if (withApi) {
            tls_ = TlsIdentity::loadOrCreate(LUDO_SERVER_DEV_DIR);
            api_ = std::make_unique<ApiServer>(
                config_, db_, *tls_, [this](std::int64_t id) { game_.pushProfile(id); },
                [this] { return game_.port(); });
            api_->start();
        }
        thread_ = std::thread([this] { io_.run(); });
    }
    // The API stops first because its callbacks use game_. The game server is then stopped by a
    // job on the io_ thread, where its other work runs, and join() makes sure that thread is done
    // before the members go.
    ~ServerHarness() {
        if (api_) api_->stop();
        boost::asio::post(io_, [this] {
            game_.stop();
            work_.reset();
            io_.stop();
        });
        thread_.join();
    }

    /// Creates a password account and returns its access token.
    std::string seed(const std::string& email, const std::string& password, const std::string& fullName) {
        Account a;
        a.userName = email;
        a.email = email;
        a.fullName = fullName;
        a.image = "3";
        a.totalAmount = 100;
        a.passwordHash = PasswordHasher::hash(password, 1000);
        auto made = db_.createAccount(a);
        // An account that could not be created gives an empty token.
        return made ? db_.currentToken(made->id) : std::string();
    }

    // The first port other than 0 is remembered, so later calls no longer ask the game server.
    std::uint16_t port() const { return port_ ? port_ : (port_ = game_.port()); }
    std::uint16_t apiPort() const { return api_ ? api_->port() : 0; }
    Database& db() { return db_; }
    const ServerConfig& config() const { return config_; }
    // Valid only for a harness built with withApi; otherwise tls_ is empty.
    const TlsIdentity& tls() const { return *tls_; }

private:
    ServerConfig config_;
    Database db_;
    boost::asio::io_context io_;
    // Built from io_, config_ and db_, so it must be declared after them; members are constructed
    // in order of declaration.
    GameServer game_;
    // Keeps io_.run() from returning while there is no work, until the destructor resets it.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::optional<TlsIdentity> tls_;
    std::unique_ptr<ApiServer> api_;
    std::thread thread_;
    mutable std::uint16_t port_ = 0;
};

/// A real client connection (the client's PvServer, pumped by hand) that records what it receives.
class Client {
public:
    explicit Client(const ServerHarness& server)
        : pvs(true, true, server.config().gameKey, net::PvServer::Pump::Manual) {
        for (auto name : {net::PvEvent::CONNECTION, net::PvEvent::CONNECTION_LOST, net::PvEvent::LOGIN,
                          net::PvEvent::LOGIN_ERROR, net::PvEvent::REGISTER, net::PvEvent::REGISTER_ERROR,
                          net::PvEvent::LOGOUT, net::PvEvent::ROOM_LEAVE, net::PvEvent::ROOM_JOIN,
                          net::PvEvent::PING_PONG, net::PvEvent::RESPONSE})
            pvs.addEvent(name, [this](const net::PvEvent& e) {
                // The event is stored before onEvent runs, so the handler already finds it through
                // last().
                events.push_back(e);
                if (onEvent) onEvent(e);
            });
        // Connecting comes after the handlers are registered, so no early event is lost.
        pvs.Connect("127.0.0.1", server.port());
    }

    void pump() { pvs.ParseStream(0.001); }

    /// Pumps until `done` holds; false after `limit` of real time (a safety net, not a timing).
    bool until(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    /// The last event with this command, or none.
    const net::PvEvent* last(std::string_view command) const {
        // Searches from the newest backwards. The pointer returned leads into events and may
        // dangle once another event is stored.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->Command == command) return &*it;
        return nullptr;
    }
    bool waitFor(std::string_view command) {
        // Only events stored after this call count; one that came earlier does not end the wait.
        // An index is used because the vector may move its elements as it grows.
        const std::size_t from = events.size();
        return until([&] {
            for (std::size_t i = from; i < events.size(); ++i)
                if (events[i].Command == command) return true;
            return false;
        });
    }
    bool loginByToken(const std::string& token) {
        // The connection event may already be stored, and waitFor() would not see it, so last() is
        // asked first.
        if (!last("_connection") && !waitFor("_connection")) return false;
        pvs.login("LUDO_LOBBY", token, "");
        return waitFor("ReconnectGameEvent");
    }

    net::PvServer pvs;
    std::vector<net::PvEvent> events;
    std::function<void(const net::PvEvent&)> onEvent;
};

} // namespace ludo::server::testing
