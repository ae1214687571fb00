// Vector pictures to pixels through SDL_image's SVG rasteriser. Its cost is per pixel (a full-window
// picture with a gradient sky takes about 20 ms on one core), so a large picture is cut into
// horizontal bands that are rasterised at the same time on worker threads and joined. A band is the
// same document with its viewBox narrowed to the band's rows; documents whose geometry depends on
// the viewport's size (percentages outside gradient stops, user-space gradients) are rasterised
// whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

namespace ludo::frontend {

/// The document's size in user units and its viewBox, when it can be cut into bands.
struct SvgFrame {
    float width = 0, height = 0; ///< the root's width and height attributes
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
};

/// The root's frame of `svg`, or none when the document cannot be banded exactly.
std::optional<SvgFrame> bandableFrame(std::string_view svg);

/// The document showing only rows [top, top + rows) of its rasterisation at `scale` pixels per unit.
std::string svgBand(std::string_view svg, const SvgFrame& frame, float scale, int top, int rows);

/// Rasterises `svg` to fit w x h pixels (aspect kept, as SDL_image does) into a new RGBA32 surface,
/// or null. `bands` 0 chooses by size and the machine's cores; 1 rasterises whole.
SDL_Surface* rasteriseSvg(std::string_view svg, int w, int h, int bands = 0);

} // namespace ludo::frontend
