// How the window picks its renderer: the names of CPU rasterisers, the decision for each mode and
// machine, the real GL probe of this machine's display, and the log line of an opened window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "frontend/sdl/RendererChoice.hpp"
#include "frontend/sdl/SdlBackend.hpp"

using namespace ludo::frontend;

namespace {

// The name LLVM alone does not decide: the Radeon driver mentions it too and is hardware. The
// upper-case LLVMPIPE entry requires a comparison that ignores case, and virgl counts as hardware
// even though it names another card inside brackets.
TEST(RendererChoiceTest, CpuRasterisersAreToldFromGraphicsHardware) {
    struct Case {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"LLVMPIPE (LLVM 12.0.0, 128 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

TEST(RendererChoiceTest, EachModeAndMachineGivesItsRendererAndAsksTheDriverOnlyWhenThatDecides) {
    struct Case {
        RendererMode mode;
        bool device;
        std::optional<std::string> driver;
        bool software;
        bool probed;
        const char* reasonHas;
    } cases[] = {
        {RendererMode::Software, true, "Mesa Intel(R) UHD Graphics 620", true, false, "command line"},
        {RendererMode::Gl, false, "llvmpipe (LLVM 15.0.6, 256 bits)", false, false, "command line"},
        {RendererMode::Auto, false, "Mesa Intel(R) UHD Graphics 620", true, false, "no graphics device"},
        {RendererMode::Auto, true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, true, "llvmpipe"},
        {RendererMode::Auto, true, "Mesa Intel(R) UHD Graphics 620", false, true, "Intel"},
        {RendererMode::Auto, true, std::nullopt, true, true, "no usable GL"},
    };
    for (const auto& c : cases) {
        int asked = 0;
        // Counts its calls, because a needless probe would give the right decision and go
        // unnoticed.
        const RendererDecision d = decideRenderer(c.mode, c.device, [&] {
            ++asked;
            return c.driver;
        });
        SCOPED_TRACE(std::string(rendererModeName(c.mode)) + (c.device ? " with a device" : " without"));
        EXPECT_EQ(d.software, c.software);
        EXPECT_EQ(asked, c.probed ? 1 : 0);
        EXPECT_NE(d.reason.find(c.reasonHas), std::string::npos) << d.reason;
    }
}

TEST(RendererChoiceTest, ModesAreNamedAsOnTheCommandLine) {
    for (const char* name : {"auto", "gl", "software"}) {
        const auto mode = parseRendererMode(name);
        ASSERT_TRUE(mode) << name;
        EXPECT_EQ(rendererModeName(*mode), name);
    }
    // Names must match in full and in case: "GL" and the shortened "soft" are refused, and so is
    // an empty string.
    for (const char* bad : {"", "GL", "opengl", "soft"})
        EXPECT_FALSE(parseRendererMode(bad)) << bad;
}

TEST(RendererChoiceTest, TheProbeReadsTheDisplaysGlDriverInAChildAndLeavesThisProcessWithoutGl) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
    const auto name = probeGlRenderer();
    ASSERT_TRUE(name) << "the display offers GL (Xvfb's is Mesa's CPU rasteriser)";
    EXPECT_FALSE(name->empty());
    // Under Xvfb the GL driver is always a CPU one.
    EXPECT_TRUE(isSoftwareRasteriser(*name)) << *name;
    // SDL_WasInit() gives the mask of the asked subsystems that are running, so 0 means that video
    // is not initialised in this process.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the probe started nothing of SDL here";
}

TEST(RendererChoiceTest, TheOpenedWindowSaysInOneLogLineWhichRendererItTookAndWhy) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (./test.sh runs these under xvfb-run)";
    struct Case {
        RendererMode mode;
        const char* says;
        bool software;
    } cases[] = {
        {RendererMode::Software, "renderer software", true},
        // No graphics device here, or only a CPU rasteriser behind GL: auto takes SDL's own renderer.
        {RendererMode::Auto, "renderer software", true},
        {RendererMode::Gl, "renderer opengl", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rendererModeName(c.mode)));
        std::vector<std::string> lines;
        // Opening a window may log other things, so just the lines that mention a renderer are
        // kept; the count of one below refers to those.
        ludo::engine::Log::setHook([&](ludo::engine::LogLevel, std::string_view l) {
            if (l.find("renderer") != std::string_view::npos) lines.emplace_back(l);
        });
        ludo::engine::Engine engine;
        SdlOptions options;
        options.renderer = c.mode;
        std::string error;
        auto backend = SdlBackend::open(engine, options, error);
        // The hook refers to the local lines, so it is removed before the first ASSERT: a failing
        // one returns from the test at once and would leave the hook pointing at a dead vector.
        ludo::engine::Log::setHook(nullptr);
        ASSERT_TRUE(backend) << error;
        EXPECT_EQ(backend->software(), c.software);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        // The line names the requested mode as well as the renderer taken, so auto and software
        // can be told apart although both end in software.
        EXPECT_NE(lines[0].find(rendererModeName(c.mode)), std::string::npos) << lines[0];
    }
}

} // namespace
