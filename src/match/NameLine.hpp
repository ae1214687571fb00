// NameLine: a player's name on one line of a text's rectangle. A name too long for it is cut and ends
// in an ellipsis rather than wrapping into a second line that the rectangle cuts off.
#pragma once

#include <string>
#include <string_view>

namespace ludo::engine {
class Text;
}

namespace ludo::match {

/// How many characters of a bold face at `fontSize` fit in `width`, measured generously (the engine
/// keeps no font metrics): wide capitals fit too.
std::size_t charactersThatFit(float width, int fontSize);
/// `name` cut to `limit` characters (UTF-8 code points), the last one an ellipsis, when longer.
std::string cutToFit(std::string_view name, std::size_t limit);
/// Shows `name` on `text` on one line, cut to the text's width.
void showNameLine(engine::Text& text, std::string_view name);

} // namespace ludo::match
