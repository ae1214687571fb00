// The real program in its window (under Xvfb in CI), driven through the automation driver: the
// start-up screen is drawn, its progress bar moves, and the lobby follows.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "DriverLine.hpp"
#include "LudoProcess.hpp"
#include "engine/resources/ImageDecoder.hpp"

namespace ludo::app::test {
namespace {

namespace json = boost::json;

class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
        std::string tmpl = (std::filesystem::temp_directory_path() / "ludo-window-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    json::object ask(LudoProcess& p, const std::string& line) { return askLine(p, line); }

    engine::SpritePtr shot(LudoProcess& p, const std::string& name) {
        const auto file = dir_ / name;
        const auto a = ask(p, R"({"cmd":"screenshot","file":")" + file.string() + R"("})");
        EXPECT_TRUE(a.contains("ok") && a.at("ok").as_bool()) << json::serialize(a);
        return engine::ImageDecoder::decodeFile(file);
    }

    std::filesystem::path dir_;
};

// Pixels that differ between two shots inside a window-space rectangle.
int changedPixels(const engine::Sprite& a, const engine::Sprite& b, int x0, int y0, int x1, int y1) {
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
                30)
                ++changed;
        }
    return changed;
}

TEST_F(WindowProgramTest, StartUpScreenIsDrawnItsProgressBarMovesAndTheLobbyFollows) {
    LudoProcess::Env env;
    // The display stack (X11, Mesa, D-Bus) keeps allocations until exit that the leak checker of a
    // sanitizer build cannot attribute; memory errors are still caught.
    env.set = {{"XDG_CONFIG_HOME", (dir_ / "config").string()},
               {"SDL_AUDIODRIVER", "dummy"},
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    env.unset = {"LUDO_CONFIG"};
    LudoProcess p({"--automation", "stdio", "--data-dir", (dir_ / "data").string()}, env);
    EXPECT_EQ(ask(p, R"({"cmd":"scene"})").at("scene"), "SplashScreen");

    ask(p, R"({"cmd":"advance","seconds":0.3})");
    const auto first = shot(p, "first.png");
    ask(p, R"({"cmd":"advance","seconds":0.6})");
    const auto second = shot(p, "second.png");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->width, second->width);
    ASSERT_EQ(first->height, second->height);

    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < first->rgba.size(); i += 4 * 97)
        colours.insert(first->rgba[i] << 16 | first->rgba[i + 1] << 8 | first->rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the start-up screen is neither blank nor one colour";

    // The bar sits 810 canvas units below the centre (below the art), 800 wide: in the default 540x960 window
    // its strip is around y = 885.
    const int w = first->width, h = first->height;
    const int barY = h / 2 + 810 * h / 1920;
    EXPECT_GT(changedPixels(*first, *second, w / 8, barY - 6, w - w / 8, barY + 6), 200)
        << "the progress bar filled between the two shots";

    const auto lobby = ask(p, R"({"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":10})");
    EXPECT_TRUE(lobby.at("ok").as_bool()) << json::serialize(lobby);
    EXPECT_TRUE(ask(p, R"({"cmd":"quit"})").at("ok").as_bool());
    EXPECT_EQ(p.wait(), 0);
}

} // namespace
} // namespace ludo::app::test
