// ServerConfig: everything ludo-server is started with. The defaults are the development values the
// client ships with, so a client with no settings file talks to a server started with none.
#pragma once

#include <cstdint>
#include <string>

namespace ludo::server {

struct ServerConfig {
    // Where to listen. Loopback only unless the operator asks otherwise.
    std::string bindAddress = "127.0.0.1";
    /// The host name the domain settings hand to clients for the game server.
    std::string advertisedHost = "127.0.0.1";
    std::uint16_t gamePort = 7400; ///< 0: any free port (tests)
    std::uint16_t apiPort = 8443;  ///< 0: any free port (tests)
    bool apiEnabled = true;

    // Shared secrets (deployment settings of the client).
    std::string gameKey = "LudoDevGameKey0123456789abc";
    std::string requestHashKey = "dev-request-hash-key";
    std::string authorizationToken = "dev-authorization-token";
    std::string apiKey = "dev-api-key";

    /// SQLite file; ":memory:" keeps everything in memory (tests).
    std::string databasePath = "ludo-server.sqlite";
    /// Folder of cert.pem and key.pem; generated there when missing.
    std::string tlsDir = "";
    /// Folder of uploaded pictures.
    std::string uploadDir = "ludo-server-uploads";

    // Abuse limits per connection.
    std::uint32_t maxFrameBytes = 64u * 1024u;
    double messagesPerSecond = 20.0; ///< sustained rate
    double messageBurst = 60.0;      ///< bucket size
    int maxConnections = 10000;      ///< fewer when the descriptor limit leaves less room

    // HTTPS API. Each open connection holds a worker, so silent and slow peers are cut short.
    int apiReadTimeoutSeconds = 3;  ///< the TLS handshake, and each wait for more of a request
    int apiWriteTimeoutSeconds = 5; ///< each wait to send more of an answer
    int apiKeepAliveSeconds = 2;    ///< an idle kept-alive connection is closed after this
    int apiMaxWorkers = 512;        ///< connections served at once; more wait in order

    // Match timing, in seconds.
    double botWaitSeconds = 10.0;    ///< a table not filled by then is filled with bots
    double playerWaitSeconds = 30.0; ///< the wait shown to players (PLAYER_WAITING_STATE)
    double gameWaitSeconds = 5.0;    ///< countdown once the table is full
    double initSeconds = 3.0;        ///< "initialising" before the first turn
    double turnSeconds = 15.0;       ///< time to roll, and again to move
    double botThinkSeconds = 1.0;    ///< a bot's pause before rolling or moving
    // How long the board animates, so the next turn comes once it has settled.
    double moveSecondsPerSquare = 0.18;
    double captureSecondsPerSquare = 0.04;
    double captureDropSeconds = 0.2;
    double settleSeconds = 0.4;       ///< after a move's walk
    double rollShownSeconds = 1.2;    ///< a roll is shown 0.5 s later and its pieces marked 0.6 s after
    double exitDelaySeconds = 1.0;    ///< between the last places and "GAME_EXIT"
    int maxMissedTurns = 3;           ///< missed turns before a player is taken off the table
    double privateCodeMinutes = 10.0; ///< a private table not started by then expires
    bool bots = true;
    /// 0: random dice; otherwise a seed, so a run can be repeated.
    std::uint32_t diceSeed = 0;
    /// Each table's dice come from a seed whose SHA-256 is sent at the start and which is revealed at
    /// the end. Off: the dice come from the server's own generator and nothing is committed.
    bool committedDice = true;
    /// A seated player whose connection drops is played by the computer opponent until they are back.
    /// Off: their turns run out and count as missed, as for anyone who does not roll.
    bool botTakeover = true;
    /// Tests only: the table's roll with this number (0 = the first) gets another face after the
    /// commitment, so the clients' check must fail. Negative: never.
    int tamperDiceRoll = -1;

    double startingBalance = 100.0;
    /// The advert settings name the platform's advert network (kind 1), so clients offer rewarded
    /// videos; otherwise kind 0, no adverts.
    bool rewardedVideos = false;

    /// The development identity provider (/dev-idp/...) on the API's port: anyone may sign in as anyone
    /// there, so a real deployment turns it off.
    bool devIdentityProvider = true;
    /// The client's social placeholder password: never accepted as an account's password.
    std::string socialPassword = "dev-social-password";

    // What the settings answers tell clients about versions and maintenance.
    double minVersion = 1.0;        ///< clients below this are asked to update
    double maxVersion = 1.0;        ///< clients below this are offered an update
    bool maintenance = false;       ///< online play is closed
    std::string maintenanceMessage; ///< shown by clients during maintenance (empty: their own text)
    std::string apkUrl;             ///< where to download the client (empty: the client's store page)
};

} // namespace ludo::server
