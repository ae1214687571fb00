// The desktop's instance socket and sharing: a later start's link reaches the running game over a
// real local socket; an invitation goes to the e-mail portal on a session bus (python3-dbusmock
// standing in for xdg-desktop-portal) and, without one, to the clipboard.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "frontend/desktop/DesktopPlatformServices.hpp"
#include "frontend/desktop/InstanceChannel.hpp"
#include "frontend/desktop/SessionBus.hpp"
#include "support/MockSessionBus.hpp"

namespace {

using ludo::frontend::desktop::DesktopShareService;
using ludo::frontend::desktop::InstanceChannel;
using ludo::frontend::desktop::SessionBus;
using ludo::testsupport::MockSessionBus;

// A fresh folder for one test, removed with its contents at the end of the scope. The tests
// declare it before the channels and buses that keep files in it, so those are destroyed first and
// the folder last.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ludo-desktop-XXXXXX").string();
        // mkdtemp writes the chosen letters over the X's in the buffer itself, so tmpl holds the
        // real name only after the call. On failure path_ stays empty.
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the process.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Hands `link` over from another thread while this one polls the channel, as the running game does.
std::pair<InstanceChannel::HandOver, std::vector<std::string>>
handOverPolled(InstanceChannel& channel, const std::filesystem::path& socket, const std::string& link) {
    // launch::async forces a real thread. A deferred task would start only at get(), so wait_for
    // would never report ready and the loop below would not end.
    auto sender = std::async(std::launch::async, [&] { return InstanceChannel::handOver(socket, link); });
    std::vector<std::string> got;
    // The 5 ms wait also sets the pace of the polling. The callback runs on this thread, so got
    // needs no lock.
    while (sender.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        channel.poll([&](const std::string& l) { got.push_back(l); });
    // The sender may finish between the last poll and the ready check, so one more poll collects a
    // link that is still waiting.
    channel.poll([&](const std::string& l) { got.push_back(l); });
    return {sender.get(), got};
}

TEST(InstanceChannel, ALaterStartsLinkReachesTheRunningGameAndOnlyOneGameListens) {
    TempFolder run;
    // The socket's name depends on the data folder: a trailing slash makes no difference, while
    // another player's folder gives another socket. Games with separate data therefore don't take
    // each other's links.
    const auto socket = InstanceChannel::socketPath(run.path(), "/home/player/.local/share/ludo");
    EXPECT_EQ(socket, InstanceChannel::socketPath(run.path(), "/home/player/.local/share/ludo/"));
    EXPECT_NE(socket, InstanceChannel::socketPath(run.path(), "/home/other/.local/share/ludo"));
    EXPECT_EQ(InstanceChannel::handOver(socket, "ludo://open?ac=1"), InstanceChannel::HandOver::NoneRunning);

    std::string why;
    auto channel = InstanceChannel::listen(socket, why);
    ASSERT_TRUE(channel) << why;
    // Only the owner may enter the folder that holds the socket (0700). Masking with perms::all
    // leaves the set-id and sticky bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(socket.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // While the first channel lives, a second listen on the same path returns null and puts the
    // reason in why.
    EXPECT_FALSE(InstanceChannel::listen(socket, why));
    EXPECT_NE(why.find("another game"), std::string::npos) << why;

    const auto [result, links] = handOverPolled(*channel, socket, "ludo://open?ac=abc&x=1");
    EXPECT_EQ(result, InstanceChannel::HandOver::Delivered);
    EXPECT_EQ(links, std::vector<std::string>{"ludo://open?ac=abc&x=1"});

    // A link with a control character is neither sent nor, from a raw client, taken.
    EXPECT_EQ(InstanceChannel::handOver(socket, "ludo://open\x01"), InstanceChannel::HandOver::Failed);
    // A plain socket bypasses handOver, which refuses such a link before sending it, so here the
    // listening side has to do the refusing.
    const int raw = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array (108 bytes on Linux). snprintf always terminates it but
    // would cut a longer path, so the temporary folder's path has to stay short.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    // The kernel queues the connection and buffers the bytes until the channel is polled, so one
    // thread can play both sides in turn.
    ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A hex escape swallows every hex digit that follows; z is not one, so this is byte 2 and then
    // the letter z.
    const std::string bad = "ludo://a\x02z\n";
    ASSERT_EQ(::write(raw, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
    std::vector<std::string> got;
    // Accepting and reading may fall in different polls, so the channel gets 50 rounds, at least
    // 100 ms, before the result is judged.
    for (int i = 0; i < 50; ++i) {
        channel->poll([&](const std::string& l) { got.push_back(l); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(got.empty());
    char answer[8];
    // Zero means the other end closed without writing anything. An answer would give a positive
    // count, and a connection left open would block here.
    EXPECT_EQ(::read(raw, answer, sizeof answer), 0) << "no \"ok\" for a refused link";
    ::close(raw);

    channel.reset();
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with the game";
}

TEST(InstanceChannel, ASocketLeftByAGameThatEndedIsReplaced) {
    TempFolder run;
    const auto socket = InstanceChannel::socketPath(run.path(), "/data");
    // bind creates the socket file but not the folders above it.
    std::filesystem::create_directories(socket.parent_path());
    // Bound and closed without tidying up, as a killed game leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(socket));
    // The file exists but nobody accepts on it, so connecting is refused. That has to count as no
    // running game, not as a failed hand-over.
    EXPECT_EQ(InstanceChannel::handOver(socket, "ludo://x"), InstanceChannel::HandOver::NoneRunning);

    std::string why;
    // bind fails on a path that already exists, so listen has to clear the dead socket away before
    // it can take its place.
    auto channel = InstanceChannel::listen(socket, why);
    ASSERT_TRUE(channel) << why;
    const auto [result, links] = handOverPolled(*channel, socket, "ludo://x");
    EXPECT_EQ(result, InstanceChannel::HandOver::Delivered);
    EXPECT_EQ(links.size(), 1u);
}

// Runs GLib's ready work until `done` or about five seconds.
template <class Done> bool dispatchUntil(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        SessionBus::dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so that a result arriving in the 500th and last round still counts.
    return done();
}

// What a share did, as its callbacks recorded it. outcome stays empty until the share reports,
// which is what the tests wait for; clipboard keeps every text, so a double copy would show.
struct Shared {
    std::vector<std::string> clipboard;
    std::optional<ludo::engine::ShareOutcome> outcome;
};

// The request's done callback holds a reference to s, so s must outlive the share. An empty file
// means there is no picture.
ludo::engine::ShareRequest invitation(Shared& s, const std::filesystem::path& file = {}) {
    ludo::engine::ShareRequest r;
    r.file = file;
    r.subject = "Ludo Quill";
    r.text = "Please Use this code \nX7Q2\n For  join  & play game  \n";
    r.url = "https://store.test/ludo";
    r.done = [&s](ludo::engine::ShareOutcome o) { s.outcome = o; };
    return r;
}

// The bus tests change the process's environment; each runs in a process of its own under ctest.
TEST(DesktopShare, WithoutASessionBusTheTextGoesToTheClipboard) {
    // With the address variable unset, GLib looks for a socket called bus in XDG_RUNTIME_DIR.
    // Pointing that at this empty folder keeps a real session bus from being found.
    TempFolder run;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1); // no "bus" in it
    Shared s;
    DesktopShareService share([&](const std::string& t) {
        s.clipboard.push_back(t);
        return true;
    });
    share.shareFile(invitation(s));
    ASSERT_TRUE(dispatchUntil([&] { return s.outcome.has_value(); }));
    EXPECT_EQ(*s.outcome, ludo::engine::ShareOutcome::Clipboard);
    ASSERT_EQ(s.clipboard.size(), 1u);
    // The text passes through with its spacing untouched, then comes a newline and the link. As
    // the text already ends in a newline, a blank line separates the two.
    EXPECT_EQ(s.clipboard[0],
              "Please Use this code \nX7Q2\n For  join  & play game  \n\nhttps://store.test/ludo");

    // A clipboard that refuses the text: the share failed, and says so.
    Shared refused;
    DesktopShareService none([](const std::string&) { return false; });
    none.shareText(invitation(refused));
    ASSERT_TRUE(dispatchUntil([&] { return refused.outcome.has_value(); }));
    EXPECT_EQ(*refused.outcome, ludo::engine::ShareOutcome::Failed);
}

TEST(DesktopShare, ThePortalsEmailComposerGetsTheTextAndThePictureWhenItRuns) {
    if (!MockSessionBus::available()) GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    TempFolder dir;
    MockSessionBus bus(dir.path());
    const auto calls = dir.path() / "portal.log";
    ASSERT_TRUE(bus.startMock("--session org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop "
                              "org.freedesktop.portal.Email",
                              "org.freedesktop.portal.Desktop", calls));
    // AddMethod takes the interface, the method's name, its input and output signatures, and
    // Python code whose ret becomes the reply. ComposeEmail takes a string and an option
    // dictionary, and answers with the object path of a request.
    const std::string added =
        bus.send("--dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop "
                 "org.freedesktop.DBus.Mock.AddMethod "
                 "string:org.freedesktop.portal.Email string:ComposeEmail 'string:sa{sv}' string:o "
                 "\"string:ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1_1/ludo')\"");
    ASSERT_EQ(added.find("Error"), std::string::npos) << added;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

    const auto picture = dir.path() / "shared img.png";
    std::ofstream(picture) << "png bytes";
    Shared s;
    DesktopShareService share([&](const std::string& t) {
        s.clipboard.push_back(t);
        return true;
    });
    share.shareFile(invitation(s, picture));
    ASSERT_TRUE(dispatchUntil([&] { return s.outcome.has_value(); }));
    EXPECT_EQ(*s.outcome, ludo::engine::ShareOutcome::Handed);
    EXPECT_TRUE(s.clipboard.empty());
    const std::string log = MockSessionBus::readFile(calls);
    EXPECT_NE(log.find("ComposeEmail"), std::string::npos) << log;
    EXPECT_NE(log.find("Ludo Quill"), std::string::npos) << log;
    EXPECT_NE(log.find("X7Q2"), std::string::npos) << log;
    // The picture travels as open file descriptors under this option, not as a path in the text.
    EXPECT_NE(log.find("attachment_fds"), std::string::npos) << log;
}

TEST(DesktopShare, ABusWithoutAPortalFallsBackToTheClipboard) {
    if (!MockSessionBus::available()) GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    TempFolder dir;
    MockSessionBus bus(dir.path());
    // The bus must really be up, or this would only repeat the case without a bus. No mock is
    // started on it, so the portal call has nobody to answer it.
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    Shared s;
    DesktopShareService share([&](const std::string& t) {
        s.clipboard.push_back(t);
        return true;
    });
    share.shareText(invitation(s));
    ASSERT_TRUE(dispatchUntil([&] { return s.outcome.has_value(); }));
    EXPECT_EQ(*s.outcome, ludo::engine::ShareOutcome::Clipboard);
    EXPECT_EQ(s.clipboard.size(), 1u);
}

} // namespace
