// Text: a line or block of UTF-8 text drawn in its object's rectangle.
//
// The engine keeps no font metrics; the window backend measures and lays out glyphs from these
// settings. Texts do not catch pointer hits unless raycastTarget is set.
#pragma once

#include <string>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/TextAnchor.hpp"

namespace ludo::engine {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };
/// Wrap breaks lines at the rectangle's width; Overflow lets a line run past it.
enum class HorizontalWrapMode { Wrap, Overflow };
/// Truncate drops lines below the rectangle; Overflow draws them anyway.
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
    Text();
    explicit Text(std::string initial);

    std::string text;
    /// The font family to draw with ("Lohit Devanagari"); empty for the window's default face. A
    /// family that lacks the script of the text gives way to a face that has it.
    std::string font;
    int fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    /// Shrinks the font (down to bestFitMinSize) until the text fits the rectangle.
    bool bestFit = false;
    int bestFitMinSize = 10;
    int bestFitMaxSize = 72;

    bool bold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic; }
    bool wraps() const { return horizontalOverflow == HorizontalWrapMode::Wrap; }
};

} // namespace ludo::engine
