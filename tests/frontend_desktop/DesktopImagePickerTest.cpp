// The desktop's picture picker: what it makes of a chosen file (ImageMagick writes the pictures and
// reads back the sizes), and the real GTK chooser under the X display, driven through the desktop's
// accessibility interface (AT-SPI, as a screen reader would) on a private D-Bus session.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gio/gio.h>

#include "frontend/desktop/DesktopImagePickerService.hpp"
#include "support/PrivateDisplay.hpp"
#include "support/ShellOutput.hpp"

namespace {

namespace fs = std::filesystem;
using ludo::engine::ImagePickAnswer;
using ludo::engine::ImagePickRequest;
using ludo::frontend::desktop::DesktopImagePickerService;

using ludo::testsupport::shellOut;

class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "ludo-picker-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path picture(const std::string& name, int w, int h) const {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        const std::string command =
            "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:tomato " + p.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return p;
    }

private:
    fs::path path_;
};

std::string sizeOf(const fs::path& p) {
    return shellOut("identify -format '%w %h' " + p.string());
}

TEST(DesktopImagePickerTest, OnlyJpegAndPngPassAndLargePicturesAreScaledToTheRequestedSize) {
    Folder dir;
    const fs::path cache = dir.path() / "cache";
    ImagePickRequest request;
    request.outputName = "sPiker";
    request.maxSize = 1024;

    const ImagePickAnswer wide =
        DesktopImagePickerService::prepare(dir.picture("wide.jpg", 3000, 1500), request, cache);
    ASSERT_EQ(wide.kind, ImagePickAnswer::Kind::File) << wide.failure;
    EXPECT_EQ(wide.file, cache / "sPiker.jpg");
    EXPECT_EQ(sizeOf(wide.file), "1024 512");
    EXPECT_EQ(shellOut("identify -format '%m' " + wide.file.string()), "JPEG");

    const ImagePickAnswer tall =
        DesktopImagePickerService::prepare(dir.picture("tall.png", 600, 2400), request, cache);
    ASSERT_EQ(tall.kind, ImagePickAnswer::Kind::File) << tall.failure;
    EXPECT_EQ(sizeOf(tall.file), "256 1024");
    EXPECT_EQ(shellOut("identify -format '%m' " + tall.file.string()), "PNG");

    const fs::path small = dir.picture("small.png", 300, 200);
    const ImagePickAnswer kept = DesktopImagePickerService::prepare(small, request, cache);
    ASSERT_EQ(kept.kind, ImagePickAnswer::Kind::File);
    EXPECT_EQ(kept.file, small) << "a picture that fits is delivered as it is";

    std::ofstream(dir.path() / "words.png") << "no picture here";
    for (const fs::path& refused : {dir.picture("anim.gif", 50, 50), dir.picture("pic.bmp", 50, 50),
                                    dir.path() / "words.png", dir.path() / "missing.jpg"}) {
        const ImagePickAnswer a = DesktopImagePickerService::prepare(refused, request, cache);
        EXPECT_EQ(a.kind, ImagePickAnswer::Kind::Failure) << refused;
        EXPECT_EQ(a.failure, "Please choose a JPEG or PNG picture") << refused;
    }
}

// The chooser in this process on the X display, with accessibility on a D-Bus session of its own.
class NativeChooserTest : public ::testing::Test {
protected:
    ludo::testsupport::PrivateDisplay display_;
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        if (std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-pyatspi is not installed";
        // The accessibility bus is named on the display's root window, so a display of its own keeps
        // other tests' dialogs (and their buses) out of the way.
        ASSERT_FALSE(display_.name().empty()) << "no X server of the test's own (Xvfb)";
        ::setenv("DISPLAY", display_.name().c_str(), 1);
        const std::string bus = shellOut("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        const auto newline = bus.find('\n');
        ASSERT_NE(newline, std::string::npos) << bus;
        busPid_ = std::stoi(bus.substr(newline + 1));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(0, newline).c_str(), 1);
        ::unsetenv("NO_AT_BRIDGE");
        ::setenv("GTK_USE_PORTAL", "0", 1);
        // The chooser opens in the player's pictures folder, which the user-dirs file names.
        const fs::path config = dir_.path() / "config";
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"" << (dir_.path() / "Pictures").string() << "\"\n";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        // GLib ends a process whose session bus goes away; the bus goes when the tests are over.
        if (GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(c, FALSE);
            g_object_unref(c);
        }
        static int pid = -1;
        if (pid < 0 && busPid_ > 0) {
            pid = busPid_;
            std::atexit([] { ::kill(pid, SIGTERM); });
        }
    }
    /// Runs the accessibility script while the frames go on; true when the script did its part.
    bool drive(DesktopImagePickerService& picker, const std::string& what,
               const std::function<bool()>& done) {
        const std::string script =
            std::string(LUDO_SOURCE_DIR) + "/tests/frontend_desktop/pick_in_chooser.py";
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/usr/bin/python3", "python3", script.c_str(), "Pick Image", what.c_str(), nullptr);
            ::_exit(127);
        }
        int status = -1;
        bool exited = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            picker.poll(); // what the frame does
            if (!exited && ::waitpid(child, &status, WNOHANG) == child) exited = true;
            if (exited && done()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!exited) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    Folder dir_;
    int busPid_ = -1;
};

TEST_F(NativeChooserTest, AFileChosenInTheDialogArrivesScaledAndACancelSaysNothing) {
    dir_.picture("Pictures/holiday.png", 2048, 1024);
    DesktopImagePickerService picker(dir_.path() / "cache");
    ImagePickRequest request;
    request.title = "Pick Image";
    request.outputName = "sPiker";
    request.maxSize = 1024;

    std::optional<ImagePickAnswer> answer;
    picker.pickImage(request, [&](const ImagePickAnswer& a) { answer = a; });
    ASSERT_TRUE(picker.open());
    // A second pick while the chooser is open is refused, not queued behind it.
    std::optional<ImagePickAnswer> second;
    picker.pickImage(request, [&](const ImagePickAnswer& a) { second = a; });
    ASSERT_TRUE(drive(picker, "holiday.png", [&] { return answer.has_value(); }));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->kind, ImagePickAnswer::Kind::File) << answer->failure;
    EXPECT_EQ(answer->file, dir_.path() / "cache" / "sPiker.png");
    EXPECT_EQ(sizeOf(answer->file), "1024 512");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->kind, ImagePickAnswer::Kind::Failure);
    EXPECT_FALSE(picker.open());

    std::optional<ImagePickAnswer> cancelled;
    picker.pickImage(request, [&](const ImagePickAnswer& a) { cancelled = a; });
    ASSERT_TRUE(drive(picker, "--cancel", [&] { return !picker.open(); }));
    for (int i = 0; i < 50; ++i)
        picker.poll();
    EXPECT_FALSE(picker.open());
    EXPECT_FALSE(cancelled.has_value()) << "cancelling reports nothing";
}

} // namespace
