// ludo-server itself, started as a process: its secrets can come from files and the environment
// instead of the command line (where the process list shows them).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "app/TempDir.hpp"
#include "server/RequestHash.hpp"
#include "server/ServerConfig.hpp"

// Starts the real ludo-server binary as a child process with a chosen command line and
// environment, then judges from outside how it took its secrets. ServerProcess connects the
// child's standard output to a pipe. A test either waits in apiPort() for the ready line and sends
// HTTPS requests, or lets the process end and looks at its output and exit status. Requests made
// with the configured secret must get 200 and those made with the built-in default 401, which
// shows that the configured value really replaced the default.
extern char** environ;

namespace {

// One ludo-server process; stopped (SIGTERM to its own id) when the object goes.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int out[2];
        // Without a pipe nothing is forked: pid_ stays -1 and out_ null, so apiPort() gives no
        // value and the destructor has nothing to stop.
        if (::pipe(out) != 0) return;
        std::vector<std::string> argv{std::string(LUDO_BINARY_DIR) + "/server/ludo-server"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envp;
        // Inherited variables that begin with the twelve characters LUDO_SERVER_ are left out, so
        // settings of the shell that runs the tests cannot change a result; the test's own ones
        // are added afterwards.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LUDO_SERVER_", 12) != 0) envp.emplace_back(*e);
        envp.insert(envp.end(), env.begin(), env.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            // These pointers lead into the strings of argv and envp, which must therefore stay
            // unchanged until execve. Both lists need the closing null pointer, as execve finds
            // their end by it.
            std::vector<char*> a, e;
            for (auto& s : argv)
                a.push_back(s.data());
            a.push_back(nullptr);
            for (auto& s : envp)
                e.push_back(s.data());
            e.push_back(nullptr);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has just closed its write end; otherwise reading would not reach end of file
        // when the child ends. From here the stream owns the read end, and fclose closes both.
        out_ = ::fdopen(out[0], "r");
    }
    // Signals and reaps the child only if exitCode() has not already done so, because a reaped
    // process id may by then belong to another process.
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    // A copy would stop the same process and close the same stream a second time.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// The API port from the "ready" line; no value when the process ended first.
    std::optional<int> apiPort() {
        char line[512];
        while (out_ && std::fgets(line, sizeof line, out_)) {
            const std::string s(line);
            if (const auto at = s.find("api https://127.0.0.1:"); at != std::string::npos)
                return std::stoi(s.substr(at + 22));
        }
        return std::nullopt;
    }
    /// Everything the process writes on standard output until it ends.
    std::string output() {
        std::string all;
        char line[512];
        while (out_ && std::fgets(line, sizeof line, out_))
            all += line;
        return all;
    }
    /// The exit status once the process ends by itself; -1 when it still runs after ten seconds.
    int exitCode() {
        int status = 0;
        // 1000 rounds of 10 ms make the ten seconds. WNOHANG lets waitpid return 0 at once while
        // the child still runs.
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped now, so the destructor must not signal or wait for it again.
                exited_ = true;
                // A child ended by a signal has no exit status and also gives -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool exited_ = false;
};

// Port 0 lets the system choose free ports, so servers of several tests can run side by side; the
// chosen API port is then read from the ready line.
const std::vector<std::string> kBase{"--game-port", "0",        "--api-port", "0",
                                     "--database",  ":memory:", "--no-bots"};

std::vector<std::string> with(std::vector<std::string> more) {
    std::vector<std::string> all = kBase;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST(LudoServerSecretsTest, KeysAndTokensComeFromFilesAndTheEnvironment) {
    ludo::app::test::TempDir dir("ludo-secrets");
    // The file ends in a line break but the hash below is made without it, so the test also shows
    // that the line end is not part of the key.
    const auto hashKeyFile = dir.write("hash-key", "file-hash-key\n");
    ServerProcess server(
        with({"--request-hash-key-file", hashKeyFile.string(), "--data-dir", dir.path().string()}),
        {"LUDO_SERVER_AUTHORIZATION_TOKEN=env-token", "LUDO_SERVER_API_KEY=env-api-key"});
    const auto port = server.apiPort();
    ASSERT_TRUE(port);
    httplib::SSLClient c("127.0.0.1", *port);
    // The subject here is the secrets, not the certificate, so the client takes whichever one the
    // server presents.
    c.enable_server_certificate_verification(false);
    c.set_read_timeout(20);
    // Sends the hash for an empty field list in both headers and returns the HTTP status, or 0
    // when no answer came, which matches neither expected status.
    auto hashed = [&](const std::string& key) {
        const std::string hash = ludo::server::RequestHash::of(key, {});
        auto res = c.Get("/api/v1/appsetting", {{"Token-Hash", hash}, {"Authorization", hash}});
        return res ? res->status : 0;
    };
    EXPECT_EQ(hashed("file-hash-key"), 200);
    EXPECT_EQ(hashed(ludo::server::ServerConfig{}.requestHashKey), 401);

    auto plain = [&](const std::string& token, const std::string& key) {
        auto res = c.Get("/api/v1/ludoquillappsetting?key=" + key, {{"Authorization", token}});
        return res ? res->status : 0;
    };
    EXPECT_EQ(plain("env-token", "env-api-key"), 200);
    const ludo::server::ServerConfig dev;
    // One secret is right and the other is the default in each of these two calls, so the token
    // and the key are each shown to be checked.
    EXPECT_EQ(plain(dev.authorizationToken, "env-api-key"), 401);
    EXPECT_EQ(plain("env-token", dev.apiKey), 401);
}

TEST(LudoServerSecretsTest, TheCommandLineWinsOverTheEnvironment) {
    ludo::app::test::TempDir dir("ludo-secrets");
    ServerProcess server(with({"--request-hash-key", "line-key", "--data-dir", dir.path().string()}),
                         {"LUDO_SERVER_REQUEST_HASH_KEY=env-key"});
    const auto port = server.apiPort();
    ASSERT_TRUE(port);
    httplib::SSLClient c("127.0.0.1", *port);
    c.enable_server_certificate_verification(false);
    // The hash is made with the command line's key; had the environment's key won, the server
    // would answer 401.
    const std::string hash = ludo::server::RequestHash::of("line-key", {});
    auto res = c.Get("/api/v1/appsetting", {{"Token-Hash", hash}, {"Authorization", hash}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(LudoServerSecretsTest, AnUnusableSecretFileStopsTheStart) {
    ludo::app::test::TempDir dir("ludo-secrets");
    const auto twoLines = dir.write("two", "key-1\nkey-2\n");
    const auto empty = dir.write("empty", "");
    // Two lines, no content and no file at all must each end the start with status 2. An
    // exitCode() of -1 would mean that the server was still running.
    for (const auto& file : {twoLines, empty, dir.path() / "missing"}) {
        ServerProcess server(with({"--game-key-file", file.string(), "--data-dir", dir.path().string()}), {});
        EXPECT_EQ(server.exitCode(), 2) << file;
    }
    // A value and a file for the same secret is a mistake, not a choice.
    const auto key = dir.write("key", "LudoDevGameKey0123456789abc\n");
    ServerProcess both(with({"--game-key", "x", "--game-key-file", key.string()}), {});
    const int code = both.exitCode();
    // Any failing status will do here; -1 is excluded as well, since it means a process that still
    // runs or was killed.
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    // A line break in a secret from the environment cannot go into a header.
    ServerProcess broken(with({"--data-dir", dir.path().string()}), {"LUDO_SERVER_AUTHORIZATION_TOKEN=a\nb"});
    EXPECT_EQ(broken.exitCode(), 2);
}

TEST(LudoServerSecretsTest, SeededAccountsComeFromAFile) {
    ludo::app::test::TempDir dir("ludo-secrets");
    // The seed text mixes a comment line, an empty line, an entry with a name, and one without a
    // name that ends in CR LF.
    const auto seeds =
        dir.write("seeds", "# players\nann@example.com:secret-1:Ann\n\nbob@example.com:secret-2\r\n");
    ServerProcess server({"--seed-accounts-file", seeds.string(), "--seed-only", "--print-tokens",
                          "--data-dir", dir.path().string()},
                         {});
    // Output is read to its end before the exit status is asked for, as a child blocked on a full
    // pipe would not exit.
    const std::string out = server.output();
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_NE(out.find("token ann@example.com "), std::string::npos) << out;
    EXPECT_NE(out.find("token bob@example.com "), std::string::npos) << out;
}

} // namespace
