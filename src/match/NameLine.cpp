#include "match/NameLine.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"

namespace ludo::match {

namespace {
/// Advance of the widest common glyphs of the bold face, as a share of the font size.
constexpr float wideGlyph = 0.78f;

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
} // namespace

std::size_t charactersThatFit(float width, int fontSize) {
    if (fontSize <= 0 || width <= 0) return 0;
    return static_cast<std::size_t>(std::floor(width / (wideGlyph * static_cast<float>(fontSize))));
}

std::string cutToFit(std::string_view name, std::size_t limit) {
    std::size_t count = 0;
    for (unsigned char c : name)
        if (!continuation(c)) ++count;
    if (count <= limit) return std::string(name);
    if (limit == 0) return {};
    // Keep limit - 1 code points, then the ellipsis.
    std::size_t kept = 0;
    std::size_t end = 0;
    for (; end < name.size(); ++end) {
        if (!continuation(static_cast<unsigned char>(name[end]))) {
            if (kept == limit - 1) break;
            ++kept;
        }
    }
    std::string out(name.substr(0, end));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out + "\u2026";
}

void showNameLine(engine::Text& text, std::string_view name) {
    text.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    text.text = cutToFit(name, charactersThatFit(text.gameObject().transform().sizeDelta.x, text.fontSize));
}

} // namespace ludo::match
