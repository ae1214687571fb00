// The window build on a desktop session: a push message delivered through the automation driver
// shows the notification dialog and, while the window lacks the focus, a desktop notification
// through org.freedesktop.Notifications. A private session bus and python3-dbusmock's notification
// daemon stand in for the desktop's.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#ifdef LUDO_HAVE_SDL
#include <SDL.h>
#endif

#include "LudoProcess.hpp"
#include "OperatorSettings.hpp"
#include "TempDir.hpp"
#include "support/MockSessionBus.hpp"
#include "support/PrivateDisplay.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

// Each command goes to the game as one JSON line and gives back one answer line, and an empty
// object stands for a missing or unreadable answer, which the test's isOk checks then reject. The
// test starts a private display, then a private bus with a logging notification mock, and only
// then the game, because the game gets both addresses through its environment. It injects one
// offer while the game should have the focus and a second after FocusThief has taken it, then
// compares what reached the mock's log. Only the second offer may appear there.
json::object ask(LudoProcess& p, const json::object& cmd) {
    EXPECT_TRUE(p.writeLine(json::serialize(cmd)));
    auto answer = p.readLine();
    if (!answer) return {};
    boost::system::error_code ec;
    json::value v = json::parse(*answer, ec);
    return !ec && v.is_object() ? v.get_object() : json::object{};
}

#ifdef LUDO_HAVE_SDL
// A window of the test's own that takes the input focus from the game, as another program would.
class FocusThief {
public:
    // A focus request may not take effect at once, so it is repeated up to 20 times with 50 ms
    // pauses, about one second in all. If SDL or the window cannot be set up, the constructor just
    // returns and hasFocus() reports false.
    FocusThief() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window_ = SDL_CreateWindow("elsewhere", 600, 0, 200, 200, SDL_WINDOW_SHOWN);
        if (!window_) return;
        for (int i = 0; i < 20; ++i) {
            SDL_RaiseWindow(window_);
            SDL_SetWindowInputFocus(window_);
            // SDL updates the window's focus flag while it handles events, so the queue has to be
            // drained before the flag is read on the next line.
            pump();
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~FocusThief() {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool hasFocus() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS); }
    static void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

private:
    SDL_Window* window_ = nullptr;
};
#endif

TEST(DesktopNotificationWindowTest, AnOfferWhileTheWindowLacksTheFocusIsAlsoADesktopNotification) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#ifndef LUDO_HAVE_SDL
    GTEST_SKIP() << "a build without a window";
#else
    if (!testsupport::MockSessionBus::available())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing (scripts/install-deps.sh)";
    // Locals are destroyed in reverse order, also when an ASSERT leaves the test early: the focus
    // window and the game go first, then the bus, the folder and last the display they were using.
    ludo::testsupport::PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no X server of the test's own (Xvfb)";
    ::setenv("DISPLAY", display.name().c_str(), 1); // for the game and for the test's own window
    TempDir dir("ludo-notify");
    testsupport::MockSessionBus desktop(dir.path());
    const auto calls = dir.path() / "notifications.log";
    ASSERT_TRUE(desktop.startMock("--template notification_daemon", "org.freedesktop.Notifications", calls))
        << "no mock notification daemon on a private session bus";
    // Reads the log afresh on each call, so a caller sees what the mock has written up to that
    // moment.
    auto notifications = [&] { return testsupport::MockSessionBus::readFile(calls); };

    LudoProcess::Env env;
    // Config, runtime folder and bus all point away from the user's own session, and the dummy
    // audio driver needs no sound device. Leak detection is off so that a leak report cannot
    // change the exit code checked at the end.
    env.set = {{"XDG_CONFIG_HOME", (dir.path() / "config").string()},
               {"XDG_RUNTIME_DIR", (dir.path() / "run").string()},
               {"DBUS_SESSION_BUS_ADDRESS", desktop.address()},
               {"SDL_AUDIODRIVER", "dummy"},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    env.unset = {"LUDO_CONFIG"};
    std::filesystem::create_directories(dir.path() / "run");
    // There is no --headless here, unlike in the other end-to-end tests: a real window is needed
    // for the focus to matter.
    LudoProcess p({"--automation", "stdio", "--data-dir", (dir.path() / "data").string()}, env);
    ASSERT_TRUE(isOk(
        ask(p, {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "LobbyScene"}, {"timeout", 15}})));

    // While the player looks at the game, the dialog is enough.
    auto offer = [&](const char* title) {
        return ask(p, {{"cmd", "service"},
                       {"service", "push"},
                       {"op", "inject"},
                       {"message",
                        {{"title", title},
                         {"body", "Four players, join now"},
                         {"data", {{"players", "4"}, {"id", "12"}}}}}});
    };
    // The lobby is showing, so waiting for a scene called "none" is expected to run into its
    // timeout. It serves as a pause of half a second during which the game keeps running, and its
    // answer is ignored.
    ask(p, {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "none"}, {"timeout", 0.5}});
    ASSERT_TRUE(isOk(offer("Seen in the game")));
    // Ten waits of 0.1 s give an unwanted notification about a second to reach the log before its
    // absence is checked.
    for (int i = 0; i < 10; ++i)
        ask(p, {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "none"}, {"timeout", 0.1}});
    EXPECT_EQ(notifications().find("Notify"), std::string::npos) << notifications();

    FocusThief thief;
    ASSERT_TRUE(thief.hasFocus()) << "the test's window could not take the focus";
    // Gives the game time to notice the loss of focus before the second offer arrives; without it
    // the offer could still be handled as if the player were looking.
    ask(p, {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "none"}, {"timeout", 0.5}});
    const auto delivered = ask(p, {{"cmd", "service"},
                                   {"service", "push"},
                                   {"op", "inject"},
                                   {"message",
                                    {{"title", "Table for you"},
                                     {"body", "Four players, join now"},
                                     {"data", {{"players", "4"}, {"id", "12"}}}}}});
    ASSERT_TRUE(isOk(delivered)) << json::serialize(delivered);
    // The dialog joins title and body with a line break, so this one text proves that both fields
    // arrived and that the dialog still opens without the focus.
    EXPECT_TRUE(isOk(ask(p, {{"cmd", "waitUntil"},
                             {"path", "NotificationView/popUp/messageText"},
                             {"property", "text"},
                             {"equals", "Table for you\nFour players, join now"},
                             {"timeout", 5}})));

    // The game's frames pump the bus meanwhile.
    std::string log;
    // Polls for up to 50 rounds of 0.1 s, about five seconds, and stops as soon as a Notify call
    // is logged. The last snapshot stays in log for the checks below.
    for (int i = 0; i < 50 && log.find("Notify") == std::string::npos; ++i) {
        ask(p, {{"cmd", "waitUntil"}, {"property", "scene"}, {"equals", "none"}, {"timeout", 0.1}});
        log = notifications();
    }
    EXPECT_NE(log.find("Notify"), std::string::npos) << log;
    EXPECT_NE(log.find("Table for you"), std::string::npos) << log;
    EXPECT_NE(log.find("Four players, join now"), std::string::npos) << log;
    EXPECT_TRUE(isOk(ask(p, {{"cmd", "quit"}})));
    EXPECT_EQ(p.wait(), 0);
    // Read after wait(), when the program has ended and its error output is complete.
    const std::string errors = p.restOfErrors();
    EXPECT_NE(errors.find("desktop notification"), std::string::npos) << errors;
    // Looks for the first title again in the later snapshot, which also catches a notification
    // that came after the earlier check.
    EXPECT_EQ(log.find("Seen in the game"), std::string::npos) << log;
#endif
}

} // namespace
} // namespace ludo::app::test
