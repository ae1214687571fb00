// The rows of the win and loss screens and the opening animation they share with the players-not-found
// dialog. Free functions: the two result screens differ only in the user's own row.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "model/Player.hpp"

namespace ludo::engine {
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::match::results {

/// The row arrays of a result screen, indexed by row.
struct Rows {
    std::vector<engine::GameObject*>* rows = nullptr;
    std::vector<engine::Image*>* images = nullptr;
    std::vector<engine::Text*>* names = nullptr;
    std::vector<engine::Text*>* chips = nullptr;
};

enum class Screen { win, loss };

/// "+" and the amount in its shortest form (45 -> "+45", 12.5 -> "+12.5").
std::string plusAmount(float amount);
/// The result text of a row player; `isUser` is the signed-in user's own row.
std::string resultText(Screen screen, const Ludo::model::Player& p, bool isUser);
/// The colour of a row's result text: green for a win or an amount won, red otherwise.
engine::Color resultColor(const std::string& result);
/// An avatar: a web address is loaded into `image`, anything else is the sprite "Avtar/" + image.
void showAvatar(engine::Image* image, const std::string& source);
/// Rows 0 to n - 1 from the board's kept player list.
void fillOnline(const Rows& rows, Screen screen, std::size_t n);
/// Scale to 0, 1.2 and 1, 0.125 s each.
void openAnimation(engine::GameObject& o);

} // namespace ludo::match::results
