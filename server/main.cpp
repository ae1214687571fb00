// ludo-server: the reference operator for development and tests: the game server on TCP and the
// HTTP API over TLS, on loopback by default, with the client's development settings.
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <spdlog/spdlog.h>

#include "server/ApiServer.hpp"
#include "server/Database.hpp"
#include "server/DevBonus.hpp"
#include "server/GameServer.hpp"
#include "server/PasswordHasher.hpp"
#include "server/SecretFile.hpp"
#include "server/ServerConfig.hpp"
#include "server/TlsIdentity.hpp"

namespace {

// An unset or empty variable counts as absent. With neither variable usable the path is relative,
// so the data lands in the folder the server was started from.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "ludo-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/ludo-server";
    return "ludo-server-data";
}

// "email:password[:Full Name]"; creates the account or resets its password.
bool seedAccount(ludo::server::Database& db, const ludo::server::ServerConfig& config,
                 const std::string& spec, bool printToken) {
    using namespace ludo::server;
    // The first two colons split the text, so a password cannot contain one, while the name keeps
    // any later colons. For "ann:secret7:Ann Lee", first is 3 and second is 11, so the password is
    // the 7 characters from index 4. Without a second colon the name becomes the part of the email
    // before '@', or all of it when there is no '@'.
    const auto first = spec.find(':');
    if (first == std::string::npos || first == 0) {
        std::cerr << "--seed-account wants email:password[:Full Name]\n";
        return false;
    }
    const auto second = spec.find(':', first + 1);
    const std::string email = spec.substr(0, first);
    const std::string password =
        spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const std::string fullName =
        second == std::string::npos ? email.substr(0, email.find('@')) : spec.substr(second + 1);
    if (password.size() < 6) {
        std::cerr << "seeded passwords need at least 6 characters\n";
        return false;
    }
    auto account = db.accountByUserName(email);
    // A new account starts with the configured balance and uses the email as its user name too,
    // which is also the key of the lookup above, so a repeated run finds it again.
    if (!account) {
        Account a;
        a.userName = email;
        a.email = email;
        a.fullName = fullName;
        a.image = "1";
        a.totalAmount = config.startingBalance;
        a.passwordHash = PasswordHasher::hash(password);
        account = db.createAccount(a);
        if (!account) return false;
    } else {
        // Of the given text only the password is used here: a full name given for an existing
        // account is not applied.
        db.setPasswordHash(account->id, PasswordHasher::hash(password));
    }
    spdlog::info("seeded account {} (id {})", email, account->id);
    // Only on request, on standard output: a test harness stores it as the client's access token.
    if (printToken) std::cout << "token " << email << " " << db.currentToken(account->id) << std::endl;
    return true;
}

// A secret of the server: given as --NAME VALUE (every user of the machine sees it in the process
// list), as --NAME-file PATH, or in the environment variable; in that order of precedence.
struct Secret {
    std::string option; ///< without the leading dashes
    std::string env;
    // Points at the setting to fill, which already holds its default. It must outlive the parser,
    // which writes through it.
    std::string* target;
    std::string file;
    // Set by addSecretOption. resolveSecrets dereferences it without a check, so each secret has
    // to be registered first.
    CLI::Option* given = nullptr;
};

// Registers the two command line forms of one secret. The parser keeps references to the target
// and to s.file, so s has to stay at the same address until parsing is done. The text in what must
// not be empty, since its first letter is rewritten below.
void addSecretOption(CLI::App& app, Secret& s, const std::string& what) {
    std::string help = what;
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold. Only the copy is capitalised: the other option uses the text in mid-sentence.
    help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
    s.given = app.add_option("--" + s.option, *s.target,
                             help + " (seen in the process list: prefer --" + s.option + "-file or $" +
                                 s.env + ")");
    CLI::Option* file =
        app.add_option("--" + s.option + "-file", s.file, "File holding the " + what + " on one line");
    // Giving both forms is a parse error, so neither one silently wins over the other.
    s.given->excludes(file);
}

// Fills each secret from its file or the environment when it was not given on the command line.
bool resolveSecrets(std::vector<Secret>& secrets) {
    for (Secret& s : secrets) {
        // count() tells a value typed on the command line from the default already in the target,
        // which the string alone could not show. The warning names the options and the variable
        // but not the value.
        if (s.given->count() > 0) {
            spdlog::warn("--{} was given on the command line, where the process list shows it; --{}-file "
                         "or ${} keep it out of sight",
                         s.option, s.option, s.env);
        } else if (!s.file.empty()) {
            std::string error;
            auto secret = ludo::server::SecretFile::read(s.file, error);
            // A named file that cannot be used ends the start. Falling through to the environment
            // or the default would run the server with another secret than the one asked for.
            if (!secret) {
                std::cerr << "--" << s.option << "-file: " << error << "\n";
                return false;
            }
            *s.target = std::move(*secret);
        } else if (const char* v = std::getenv(s.env.c_str()); v && *v) {
            *s.target = v;
        }
        // Checked whatever the source was, so a value from the command line or the environment and
        // an untouched default meet the same rule as one from a file.
        if (!ludo::server::SecretFile::usable(*s.target)) {
            std::cerr << "--" << s.option << ": a secret must be one line and not empty\n";
            return false;
        }
    }
    return true;
}

// Seed accounts kept in a file, one email:password[:Full Name] a line; blank lines and '#' lines skipped.
bool readSeedFile(const std::string& path, std::vector<std::string>& seeds) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "--seed-accounts-file: cannot read " << path << "\n";
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a file with CRLF line ends, and it would become
        // part of the password or the name. A line holding nothing else turns empty here and is
        // skipped below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column marks a comment, so passwords and names may contain one.
        if (line.empty() || line[0] == '#') continue;
        // Appended to the accounts already given with --seed-account, which are therefore seeded
        // first.
        seeds.push_back(line);
    }
    return true;
}

} // namespace

// Parses the options, completes the settings that depend on them, then either does one job on the
// database and exits or serves until a signal arrives. Apart from the parser's own exit codes, 2
// means an unusable argument or a request that could not be carried out, 1 an exception, and 0
// success.
int main(int argc, char** argv) {
    using namespace ludo::server;
    ServerConfig config;
    std::string dataDir = defaultDataDir().string();
    std::string databasePath, uploadDir;
    // From a build, the development pair the client's defaults pin; installed (bin/ beside share/ludo),
    // a pair of its own in the data folder, made on first start: no private key ships in the package.
    std::error_code devEc;
    // The link names the running binary itself, so the result does not depend on the working
    // directory or on how the program was called. If it cannot be read, devEc is set and the
    // server counts as not installed.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", devEc);
    // For /usr/bin/ludo-server the two parent steps give /usr, so the folder looked for is
    // /usr/share/ludo.
    const bool installed =
        !devEc && std::filesystem::is_directory(self.parent_path().parent_path() / "share" / "ludo", devEc);
    const bool devPair = !installed && std::filesystem::is_directory(LUDO_SERVER_DEV_DIR, devEc);
    // An empty value stands for the tls folder below the data folder. It is filled in after
    // parsing, because --data-dir may still change that folder.
    config.tlsDir = devPair ? LUDO_SERVER_DEV_DIR : "";
    std::vector<std::string> seeds;
    bool printTokens = false, seedOnly = false, verbose = false, noBots = false, noApi = false,
         noDevIdp = false;

    // The options write straight into the variables they are bound to, and capture_default_str
    // copies the value held at that moment into the help text. Defaults therefore have to be in
    // place before an option is registered.
    CLI::App app{
        "ludo-server: the reference operator (game server and HTTP API) for developing and testing "
        "the Ludo client.\nWith no options it serves the client's development settings on loopback."};
    app.add_option("--bind", config.bindAddress, "Address to listen on (loopback by default)")
        ->capture_default_str();
    app.add_option("--host", config.advertisedHost, "Game server host named in the domain settings")
        ->capture_default_str();
    app.add_option("--game-port", config.gamePort, "Game server TCP port (0: any free port)")
        ->capture_default_str();
    app.add_option("--api-port", config.apiPort, "HTTPS API port (0: any free port)")->capture_default_str();
    app.add_flag("--no-api", noApi, "Run the game server only");
    app.add_flag("--no-dev-idp", noDevIdp,
                 "Serve no development identity provider (/dev-idp/...): social sign-ins then all fail");
    app.add_option("--social-password", config.socialPassword,
                   "The client's social placeholder password, never accepted as a password")
        ->capture_default_str();
    app.add_option("--data-dir", dataDir, "Folder of the database and uploads")->capture_default_str();
    app.add_option("--database", databasePath,
                   "SQLite file (default: DATA_DIR/ludo-server.sqlite; :memory: for none)");
    app.add_option("--upload-dir", uploadDir, "Folder of uploaded pictures (default: DATA_DIR/uploads)");
    app.add_option(
           "--tls-dir", config.tlsDir,
           "Folder of cert.pem and key.pem; made there when missing (default: the development pair the "
           "client's defaults pin; installed: DATA_DIR/tls)")
        ->capture_default_str();
    // The parser holds references into these elements, so the vector must not grow or be reordered
    // once the options are registered. The calls below pair each help text with its entry by
    // index, so a new secret needs its own call with the matching number.
    std::vector<Secret> secrets{
        {"game-key", "LUDO_SERVER_GAME_KEY", &config.gameKey, {}},
        {"request-hash-key", "LUDO_SERVER_REQUEST_HASH_KEY", &config.requestHashKey, {}},
        {"authorization-token", "LUDO_SERVER_AUTHORIZATION_TOKEN", &config.authorizationToken, {}},
        {"api-key", "LUDO_SERVER_API_KEY", &config.apiKey, {}}};
    addSecretOption(app, secrets[0], "payload key shared with the client (27 characters)");
    addSecretOption(app, secrets[1], "key of the request hash");
    addSecretOption(app, secrets[2], "fixed token of the plain requests");
    addSecretOption(app, secrets[3], "key after ?key= of the settings endpoints");
    app.add_option("--api-workers", config.apiMaxWorkers, "HTTPS connections served at once")
        ->capture_default_str();
    app.add_option("--bot-wait", config.botWaitSeconds, "Seconds before bots fill a table")
        ->capture_default_str();
    app.add_flag("--no-bots", noBots, "Never seat bots");
    app.add_option("--turn-seconds", config.turnSeconds, "Seconds to roll, and again to move")
        ->capture_default_str();
    app.add_option("--countdown-seconds", config.gameWaitSeconds, "Countdown once a table is full")
        ->capture_default_str();
    app.add_option("--bot-think-seconds", config.botThinkSeconds, "A bot's pause before it acts")
        ->capture_default_str();
    app.add_option("--missed-turns", config.maxMissedTurns, "Missed turns that take a player off the table")
        ->capture_default_str();
    app.add_option("--private-code-minutes", config.privateCodeMinutes, "Lifetime of a private table's code")
        ->capture_default_str();
    app.add_option("--dice-seed", config.diceSeed, "Seed of the dice (0: random)")->capture_default_str();
    bool noCommittedDice = false, noBotTakeover = false;
    app.add_flag("--no-committed-dice", noCommittedDice,
                 "Do not commit to each table's dice seed at the start nor reveal it at the end");
    app.add_flag("--no-bot-takeover", noBotTakeover,
                 "A dropped player's turns run out as missed turns instead of the computer playing them");
    app.add_option("--test-tamper-dice", config.tamperDiceRoll,
                   "Tests only: change the face of this roll of every table (0 = first) after committing");
    app.add_option("--max-frame-bytes", config.maxFrameBytes, "Largest frame accepted")
        ->capture_default_str();
    app.add_option("--rate", config.messagesPerSecond, "Requests per second allowed per connection")
        ->capture_default_str();
    app.add_option("--max-connections", config.maxConnections,
                   "Game connections served at most (fewer when the descriptor limit leaves less room)")
        ->capture_default_str();
    app.add_option("--min-version", config.minVersion, "Clients below this version must update")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--max-version", config.maxVersion, "Clients below this version are offered an update")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_flag("--maintenance", config.maintenance, "Announce maintenance: clients start no online play");
    app.add_option("--maintenance-message", config.maintenanceMessage,
                   "Text clients show during maintenance (default: their own)");
    app.add_option("--apk-url", config.apkUrl, "Where clients download an update (default: their store page)")
        ->check([](const std::string& url) {
            return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0
                       ? std::string()
                       : std::string("an http or https address");
        });
    app.add_option("--seed-account", seeds,
                   "Create (or reset) an account: email:password[:Full Name]; repeatable (seen in the "
                   "process list: prefer --seed-accounts-file)");
    std::string seedFile;
    app.add_option("--seed-accounts-file", seedFile,
                   "File of accounts to seed, one email:password[:Full Name] a line");
    app.add_flag("--print-tokens", printTokens,
                 "Print each seeded account's access token on standard output");
    std::vector<std::string> devBonuses;
    app.add_option(
        "--dev-bonus", devBonuses,
        "Development: set an account's daily bonus: email:LAST_DAY:LAST_CLAIM_DATE (YYYY-MM-DD, UTC; "
        "empty for never); the next offer is LAST_DAY + 1 when that date is yesterday; repeatable");
    app.add_flag("--rewarded-videos", config.rewardedVideos,
                 "Announce the platform's advert network in the advert settings, so clients offer rewarded "
                 "videos");
    app.add_flag("--seed-only", seedOnly, "Seed the accounts and exit");
    app.add_flag("-v,--verbose", verbose, "Log every request");
    // Development review of KYC submissions, on the same database as the running server.
    CLI::App* kyc =
        app.add_subcommand("kyc", "Approve or decline a KYC record (see its id in the API's list) and exit");
    std::int64_t kycRecord = 0;
    std::string kycDecision, kycRemark;
    // The required arguments of the subcommand are demanded only when kyc itself is given, so a
    // normal start is not affected.
    kyc->add_option("record", kycRecord, "The record's id")->required()->check(CLI::PositiveNumber);
    kyc->add_option("decision", kycDecision, "approve, decline or pending")
        ->required()
        ->check(CLI::IsMember({"approve", "decline", "pending"}));
    kyc->add_option("--remark", kycRemark, "The note the player sees with the decision");
    // Development tool: the operator's side of a withdrawal, on the database, then exit.
    std::int64_t withdrawalId = 0;
    std::string withdrawalStatus, withdrawalRemark;
    auto* withdrawalOpt =
        app.add_option("--withdrawal", withdrawalId, "Development: move withdrawal request ID on, then exit");
    // needs works one way: a status without --withdrawal is a parse error, while --withdrawal
    // without a status passes the parser and is refused later, before the database is changed for
    // it.
    app.add_option("--withdrawal-status", withdrawalStatus, "processing, approved or rejected (refunds)")
        ->check(CLI::IsMember({"processing", "approved", "rejected"}))
        ->needs(withdrawalOpt);
    app.add_option("--remark", withdrawalRemark, "The operator's remark on the request")
        ->needs(withdrawalOpt);
    app.footer("Each secret not given comes from its environment variable (LUDO_SERVER_GAME_KEY,\n"
               "LUDO_SERVER_REQUEST_HASH_KEY, LUDO_SERVER_AUTHORIZATION_TOKEN, LUDO_SERVER_API_KEY), else\n"
               "the client's development value. A secret on the command line is seen by every user of the\n"
               "machine in the process list; a --*-file (readable by the server's user only) or the\n"
               "environment keeps it out of sight.");
    // Returns from main on a bad option and also after --help, so neither of these creates a
    // folder, opens the database or raises a limit.
    CLI11_PARSE(app, argc, argv);

    spdlog::set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    if (verbose) spdlog::set_level(spdlog::level::debug);
    // Secrets and the seed file are read before anything is created on disk, so a mistake in them
    // leaves no half-prepared data folder behind.
    if (!resolveSecrets(secrets)) return 2;
    if (!seedFile.empty() && !readSeedFile(seedFile, seeds)) return 2;
    // These three flags can only switch a feature off: without them the default in ServerConfig
    // stands. The API and the development identity provider are different, as the two assignments
    // after them overwrite their defaults either way.
    if (noBots) config.bots = false;
    if (noCommittedDice) config.committedDice = false;
    if (noBotTakeover) config.botTakeover = false;
    config.apiEnabled = !noApi;
    config.devIdentityProvider = !noDevIdp;
    std::error_code ec;
    // A database file elsewhere still gets the data folder, because uploads and the certificate
    // may default to places inside it. Only the exact name :memory: skips this step.
    if (databasePath != ":memory:") std::filesystem::create_directories(dataDir, ec);
    config.databasePath = databasePath.empty()
                              ? (std::filesystem::path(dataDir) / "ludo-server.sqlite").string()
                              : databasePath;
    if (config.tlsDir.empty()) config.tlsDir = (std::filesystem::path(dataDir) / "tls").string();
    config.uploadDir = uploadDir.empty() ? (std::filesystem::path(dataDir) / "uploads").string() : uploadDir;
    // Only a warning: the server starts with a key of another length all the same.
    if (config.gameKey.size() != 27)
        spdlog::warn("the game key has {} characters; the client's has 27", config.gameKey.size());

    // Every connection is a descriptor: take all the hard limit allows before opening any.
    const std::uint64_t descriptors = GameServer::raiseDescriptorLimit();
    spdlog::debug("open descriptors allowed: {}", descriptors);

    // Whatever throws from here on, from opening the database to starting the servers, ends in the
    // handler below with exit code 1.
    try {
        Database db(config.databasePath);
        // True when the subcommand was given. This branch returns before the seeding, so accounts
        // and bonuses named on the same command line are not applied.
        if (*kyc) {
            // The parser admits just three words, so the last case can only be pending: approve
            // becomes "2", decline "1" and pending "0".
            const std::string status = kycDecision == "approve" ? "2" : kycDecision == "decline" ? "1" : "0";
            if (!db.reviewKyc(kycRecord, status, kycRemark)) {
                std::cerr << "ludo-server kyc: no record " << kycRecord << "\n";
                return 2;
            }
            std::cout << "KYC record " << kycRecord << ": " << kycDecision << "\n";
            return 0;
        }
        // The first account that fails ends the run, and those after it are not tried.
        for (const std::string& s : seeds)
            if (!seedAccount(db, config, s, printTokens)) return 2;
        // Runs after the seeding so that a bonus can name an account created by the same command.
        // An empty answer from apply means success; otherwise it holds the reason.
        for (const std::string& b : devBonuses)
            if (const std::string why = DevBonus::apply(db, b); !why.empty()) {
                std::cerr << "--dev-bonus: " << why << "\n";
                return 2;
            }
        // Placed after the bonuses, so --seed-only applies them too, and before the withdrawal,
        // which is then not reached.
        if (seedOnly) return 0;
        // Tests whether the option was given, not whether the id is other than zero, so an
        // explicit 0 is still looked up and reported.
        if (*withdrawalOpt) {
            if (withdrawalStatus.empty()) {
                std::cerr << "ludo-server: --withdrawal needs --withdrawal-status" << std::endl;
                return 2;
            }
            // The option's words are translated to those passed to the database: "approved"
            // becomes "Approved", "rejected" becomes "Rejected", and "processing", the only one
            // left, becomes "ListCreated".
            const std::string word = withdrawalStatus == "approved"   ? "Approved"
                                     : withdrawalStatus == "rejected" ? "Rejected"
                                                                      : "ListCreated";
            if (!db.setWithdrawalStatus(withdrawalId, word, withdrawalRemark)) {
                std::cerr << "ludo-server: no open withdrawal request " << withdrawalId << std::endl;
                return 2;
            }
            std::cout << "withdrawal " << withdrawalId << ": " << word << std::endl;
            return 0;
        }

        // The order of declaration matters: locals are destroyed in reverse, so the API goes
        // before the game server its callbacks refer to, and both go before the io_context and the
        // database they were given.
        boost::asio::io_context io;
        GameServer game(io, config, db);
        game.start();
        std::unique_ptr<ApiServer> api;
        if (config.apiEnabled) {
            // Loaded only when the API runs, so --no-api neither needs nor creates a key pair.
            const TlsIdentity tls = TlsIdentity::loadOrCreate(config.tlsDir);
            if (tls.created()) spdlog::info("made a new key and certificate in {}", config.tlsDir);
            spdlog::info("API certificate {}; the client pins it with", tls.certFile().string());
            spdlog::info("pinned_public_key = \"{}\"", tls.pin());
            // The callbacks hold game by reference and ask for its port when called, so the API
            // needs no copy of a number that is chosen at run time when --game-port is 0.
            api = std::make_unique<ApiServer>(
                config, db, tls, [&game](std::int64_t userId) { game.pushProfile(userId); },
                [&game] { return game.port(); });
            api->start();
        }
        // Printed once everything has started, with the ports really in use, so a script that
        // passed port 0 can read them here. The endl flushes, without which a reader on a pipe
        // could wait for a line still in the buffer.
        std::cout << "ludo-server ready: game " << config.bindAddress << ":" << game.port();
        if (api) std::cout << ", api https://" << config.bindAddress << ":" << api->port() << "/";
        std::cout << std::endl;

        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        // The handler runs inside io.run() as an ordinary callback, not in signal context, so it
        // may log, take locks and stop the game server. The pending wait also keeps io.run() from
        // returning for lack of work.
        signals.async_wait([&](const boost::system::error_code&, int) {
            spdlog::info("stopping");
            game.stop();
            io.stop();
        });
        // Blocks this thread until the handler stops the loop. The API is stopped only afterwards,
        // while the game server and the database still exist for requests under way.
        io.run();
        if (api) api->stop();
    } catch (const std::exception& e) {
        spdlog::critical("ludo-server: {}", e.what());
        return 1;
    }
    return 0;
}
