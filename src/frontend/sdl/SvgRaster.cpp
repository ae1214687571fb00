/*
 * Turns SVG text into an SDL surface, splitting the work over threads when the document allows it.
 * rasteriseSvg asks bandableFrame for the root's geometry, fixes one scale and pixel size for the
 * picture, then has svgBand write a document per band and whole render it through SDL_image. The
 * finished bands are copied row by row into one surface. A document that can't be banded, or a
 * band that fails or has an unexpected format or size, leads back to rendering the original text
 * in one piece. Threads share the list of parts, each writing its own slot, and it is read after
 * all are joined.
 */
#include "frontend/sdl/SvgRaster.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <SDL_image.h>

namespace ludo::frontend {

namespace {

// Below this many pixels one thread is quicker than starting others.
constexpr long kBandAbovePixels = 200'000;
// Caps the automatic choice; a caller's explicit band count is limited by the picture's height
// instead.
constexpr int kMaxBands = 8;

// Both views point into the scanned SVG text, so an Attribute must not outlive it. The offsets
// count from the tag's '<': in `<svg width="10">` the width attribute has begin 5 and end 15,
// closing quote included.
struct Attribute {
    std::string_view name, value;
    std::size_t begin = 0, end = 0; // the whole `name="value"` within the tag
};

// The attributes of the start tag `tag` (from '<' to '>').
std::vector<Attribute> attributesOf(std::string_view tag) {
    std::vector<Attribute> out;
    std::size_t i = tag.find_first_of(" \t\r\n");
    while (i != std::string_view::npos && i < tag.size()) {
        while (i < tag.size() && std::strchr(" \t\r\n", tag[i]))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && !std::strchr(" \t\r\n=>/", tag[i]))
            ++i;
        // An empty name means the scan stands on '/', '>' or a stray '=', or at the end of the
        // tag.
        if (i == nameStart) break;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && std::strchr(" \t\r\n", tag[i]))
            ++i;
        // A name without a value is kept with an empty one; i already stands on the next name, so
        // the loop goes on from there.
        if (i >= tag.size() || tag[i] != '=') {
            out.push_back({name, {}, nameStart, i});
            continue;
        }
        ++i;
        while (i < tag.size() && std::strchr(" \t\r\n", tag[i]))
            ++i;
        // Values must be quoted. An unquoted or unclosed one ends the scan, and the attributes
        // found so far are still returned.
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
        const char quote = tag[i++];
        const std::size_t close = tag.find(quote, i);
        if (close == std::string_view::npos) break;
        out.push_back({name, tag.substr(i, close - i), nameStart, close + 1});
        i = close + 1;
    }
    return out;
}

// Accepts the text only if the number uses all of it: "10px" gives 10 where pixels are allowed,
// while "10em", "50%" and an empty text give none. The finite check is needed because from_chars
// also reads "inf" and "nan".
std::optional<float> number(std::string_view text, bool pixelsAllowed) {
    while (!text.empty() && std::strchr(" \t\r\n", text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.remove_suffix(1);
    if (pixelsAllowed && text.size() > 2 && text.substr(text.size() - 2) == "px") text.remove_suffix(2);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Needs exactly four numbers. A missing one leaves an empty piece that number() refuses, and a
// fifth leaves text behind, which the last check refuses.
std::optional<std::array<float, 4>> viewBox(std::string_view text) {
    std::array<float, 4> v{};
    std::size_t i = 0;
    for (float& f : v) {
        while (i < text.size() && std::strchr(" \t\r\n,", text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::strchr(" \t\r\n,", text[i]))
            ++i;
        auto n = number(text.substr(start, i - start), false);
        if (!n) return std::nullopt;
        f = *n;
    }
    while (i < text.size() && std::strchr(" \t\r\n,", text[i]))
        ++i;
    if (i != text.size()) return std::nullopt;
    return v;
}

// Where the root start tag is: [begin, end) from '<' to past '>'.
std::optional<std::pair<std::size_t, std::size_t>> rootTag(std::string_view svg) {
    for (std::size_t at = svg.find("<svg"); at != std::string_view::npos; at = svg.find("<svg", at + 4)) {
        const char after = at + 4 < svg.size() ? svg[at + 4] : '\0';
        // The character after "<svg" must end the name, so a longer name starting with the same
        // letters is passed over. strchr also finds the terminating zero, hence the separate test
        // for the end of the text.
        if (!std::strchr(" \t\r\n>", after) || after == '\0') continue;
        const std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos) return std::nullopt;
        return std::pair{at, close + 1};
    }
    return std::nullopt;
}

// to_chars ignores the locale, so there is never a decimal comma, and writes digits that read back
// as the same float.
std::string shortest(float v) {
    std::array<char, 32> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return ec == std::errc{} ? std::string(buf.data(), end) : std::string("0");
}

// The stream reads svg in place, so the text must stay alive during the call. The loader leaves
// the stream open, hence the close here; the surface, null on failure, belongs to the caller.
SDL_Surface* whole(std::string_view svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

} // namespace

std::optional<SvgFrame> bandableFrame(std::string_view svg) {
    // Lengths and gradients in the viewport's terms would move with a narrowed viewBox.
    if (svg.find("userSpaceOnUse") != std::string_view::npos || svg.find("<style") != std::string_view::npos)
        return std::nullopt;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        const std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view tag = svg.substr(at, close - at);
        const std::string_view name = tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
        // Percentages here are relative to the painted shape, since user-space gradients were
        // refused above, so a narrowed view leaves them unchanged.
        const bool gradientPart = name == "linearGradient" || name == "radialGradient" || name == "stop";
        if (!gradientPart && tag.find('%') != std::string_view::npos) return std::nullopt;
        at = close;
    }
    const auto root = rootTag(svg);
    if (!root) return std::nullopt;
    SvgFrame f;
    bool haveW = false, haveH = false, haveBox = false;
    for (const Attribute& a : attributesOf(svg.substr(root->first, root->second - root->first))) {
        if (a.name == "width") {
            const auto v = number(a.value, true);
            if (!v) return std::nullopt;
            f.width = *v;
            haveW = true;
        } else if (a.name == "height") {
            const auto v = number(a.value, true);
            if (!v) return std::nullopt;
            f.height = *v;
            haveH = true;
        } else if (a.name == "viewBox") {
            const auto v = viewBox(a.value);
            if (!v) return std::nullopt;
            f.viewX = (*v)[0];
            f.viewY = (*v)[1];
            f.viewW = (*v)[2];
            f.viewH = (*v)[3];
            haveBox = true;
        } else if (a.name == "preserveAspectRatio") {
            return std::nullopt;
        }
    }
    if (!haveW || !haveH || f.width <= 0 || f.height <= 0) return std::nullopt;
    // Without a viewBox, user units equal the root's own size and the origin stays at 0, 0.
    if (!haveBox) {
        f.viewW = f.width;
        f.viewH = f.height;
    }
    if (f.viewW <= 0 || f.viewH <= 0) return std::nullopt;
    // A band keeps the units' aspect; a stretched document would be fitted differently.
    if (std::abs(f.width / f.viewW - f.height / f.viewH) > 1e-4f * (f.width / f.viewW)) return std::nullopt;
    return f;
}

std::string svgBand(std::string_view svg, const SvgFrame& frame, float scale, int top, int rows) {
    const auto root = rootTag(svg);
    if (!root) return std::string(svg);
    const std::string_view tag = svg.substr(root->first, root->second - root->first);
    std::string out(svg.substr(0, root->first));
    out += "<svg";
    // Other root attributes, namespace declarations among them, are copied verbatim with their
    // quotes; the three left out are written anew below.
    for (const Attribute& a : attributesOf(tag))
        if (a.name != "width" && a.name != "height" && a.name != "viewBox") {
            out += ' ';
            out += tag.substr(a.begin, a.end - a.begin);
        }
    // Pixels become root lengths, then viewBox units. With a 100 x 200 root, viewBox "0 0 50 100",
    // scale 2, top 100 and rows 50, the band gets height 25 and viewBox "0 25 50 12.5".
    const float unitsPerView = frame.viewH / frame.height;
    const float bandHeight = static_cast<float>(rows) / scale;
    const float bandTop = static_cast<float>(top) / scale;
    out += " width=\"" + shortest(frame.width) + "\" height=\"" + shortest(bandHeight) + "\" viewBox=\"" +
           shortest(frame.viewX) + " " + shortest(frame.viewY + bandTop * unitsPerView) + " " +
           shortest(frame.viewW) + " " + shortest(bandHeight * unitsPerView) + "\"";
    out += tag.back() == '>' && tag.size() > 1 && tag[tag.size() - 2] == '/' ? "/>" : ">";
    out += svg.substr(root->second);
    return out;
}

SDL_Surface* rasteriseSvg(std::string_view svg, int w, int h, int bands) {
    if (w <= 0 || h <= 0) return nullptr;
    const auto frame = bandableFrame(svg);
    if (!frame) return whole(svg, w, h);
    // The scale and size SDL_image gives the whole picture for this request.
    const float scale = std::min(static_cast<float>(w) / frame->width, static_cast<float>(h) / frame->height);
    const int fullW = static_cast<int>(std::ceil(frame->width * scale));
    const int fullH = static_cast<int>(std::ceil(frame->height * scale));
    // hardware_concurrency may return 0, hence the floor of one. A 1080 x 1920 picture on eight
    // cores gets 8 bands of 240 rows.
    if (bands <= 0) {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        bands = static_cast<long>(fullW) * fullH >= kBandAbovePixels ? std::min(cores, kMaxBands) : 1;
    }
    // Keeps bands at 16 rows or more on average, even for an explicit count: 100 rows allow at
    // most 6.
    bands = std::clamp(bands, 1, std::max(1, fullH / 16));
    // Each band is asked at the whole picture's width with room to spare below, so that its scale
    // is the width's, exactly the whole picture's; a height-bound request is rasterised whole.
    if (bands == 1 || static_cast<float>(w) / frame->width != scale) return whole(svg, w, h);

    // Band k covers rows rowStart[k] up to, not including, rowStart[k + 1]. Shared boundaries
    // leave no gap or overlap when the division is uneven: 100 rows in 3 bands start at 0, 33 and
    // 66.
    std::vector<int> rowStart(bands + 1);
    for (int k = 0; k <= bands; ++k)
        rowStart[k] = static_cast<int>(static_cast<long>(fullH) * k / bands);
    std::vector<SDL_Surface*> parts(bands, nullptr);
    auto rasteriseBand = [&](int k) {
        const int rows = rowStart[k + 1] - rowStart[k];
        const std::string doc = svgBand(svg, *frame, scale, rowStart[k], rows);
        // The height asked for is over four times what the band needs, so the width decides the
        // scale. For 240 rows at scale 2 the band is 120 units high, and 964 / 120 is well above
        // 2.
        parts[k] = whole(doc, w, rows * 4 + 4);
    };
    std::vector<std::thread> workers;
    for (int k = 1; k < bands; ++k) {
        try {
            workers.emplace_back(rasteriseBand, k);
        } catch (const std::system_error&) {
            rasteriseBand(k); // no thread to be had: this one does it
        }
    }
    // The calling thread takes band 0 itself. The joins must come before anything reads parts or
    // returns, as the workers hold references to these locals.
    rasteriseBand(0);
    for (std::thread& t : workers)
        t.join();

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, fullW, fullH, 32, SDL_PIXELFORMAT_RGBA32);
    bool joined = out != nullptr;
    for (int k = 0; k < bands && joined; ++k) {
        const SDL_Surface* p = parts[k];
        const int rows = rowStart[k + 1] - rowStart[k];
        if (!p || p->format->format != SDL_PIXELFORMAT_RGBA32 || p->w < fullW || p->h < rows) {
            joined = false;
            break;
        }
        // Copied by rows because the two surfaces may have different pitches; extra rows in a
        // part, from rounding up, are ignored.
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<Uint8*>(out->pixels) +
                            static_cast<std::ptrdiff_t>(rowStart[k] + y) * out->pitch,
                        static_cast<const Uint8*>(p->pixels) + static_cast<std::ptrdiff_t>(y) * p->pitch,
                        static_cast<std::size_t>(fullW) * 4);
    }
    // The parts are freed whether or not the join succeeded; null slots are bands that failed.
    for (SDL_Surface* p : parts)
        if (p) SDL_FreeSurface(p);
    if (joined) return out;
    if (out) SDL_FreeSurface(out);
    return whole(svg, w, h);
}

} // namespace ludo::frontend
