// RendererChoice: which SDL renderer the window draws with. A GL driver that rasterises on the CPU
// (Mesa's llvmpipe, softpipe, swrast) costs far more time and memory than SDL's own software
// renderer for the same picture, so "auto" takes GL only when it runs on a graphics device.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ludo::frontend {

enum class RendererMode { Auto, Gl, Software };

/// "auto", "gl" or "software"; none for anything else.
std::optional<RendererMode> parseRendererMode(std::string_view text);
std::string_view rendererModeName(RendererMode mode);

/// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);

/// Whether the machine offers a graphics device a GL driver could drive (a DRM render node on
/// Linux; elsewhere assumed).
bool hasGraphicsDevice();

/// The GL_RENDERER string of the machine's GL driver, read in a child process so that loading the
/// driver (and what it maps) never counts against this one; none when there is no GL, it fails, or
/// it takes longer than `timeoutSeconds`.
std::optional<std::string> probeGlRenderer(double timeoutSeconds = 3.0);

struct RendererDecision {
    bool software = false;
    std::string reason; ///< for the log line
};

/// The choice for `mode`. `probe` is asked only when the choice depends on it (auto with a device).
template <class Probe>
RendererDecision decideRenderer(RendererMode mode, bool graphicsDevice, Probe&& probe) {
    if (mode == RendererMode::Software) return {true, "asked for on the command line"};
    if (mode == RendererMode::Gl) return {false, "asked for on the command line"};
    if (!graphicsDevice) return {true, "no graphics device, so GL would rasterise on the CPU"};
    const std::optional<std::string> name = probe();
    if (!name) return {true, "no usable GL driver"};
    if (isSoftwareRasteriser(*name)) return {true, "the GL driver rasterises on the CPU (" + *name + ")"};
    return {false, "hardware GL (" + *name + ")"};
}

} // namespace ludo::frontend
