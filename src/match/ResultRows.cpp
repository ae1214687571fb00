/*
 * Fills the rows of a result screen from the board's player list and plays the screen's opening.
 * fillOnline takes the players in list order, turns status and winnings into text with resultText,
 * and lets resultColor choose green or red from that text alone. The wording and the colour rule
 * therefore have to change together.
 */
#include "match/ResultRows.hpp"

#include <array>
#include <charconv>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/NameLine.hpp"
#include "model/Application.hpp"
#include "session/ServerManager.hpp"

namespace ludo::match::results {

using Status = Ludo::model::Player::PlayerStatus;

namespace {
constexpr double openStep = 0.125;

// A column may be missing or shorter than the others; a null here makes fillOnline skip just that
// cell.
template <class T> T* at(std::vector<T*>* list, std::size_t i) {
    return list && i < list->size() ? (*list)[i] : nullptr;
}
} // namespace

std::string plusAmount(float amount) {
    std::array<char, 32> buf{};
    // to_chars writes the shortest form that reads back the same, so 2.5 gives "+2.5" and 100
    // gives "+100".
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), amount);
    return "+" + (ec == std::errc() ? std::string(buf.data(), end) : std::string("0"));
}

std::string resultText(Screen screen, const Ludo::model::Player& p, bool isUser) {
    // The user's own row follows the screen, not p.status, so on the loss screen it reads "Lose"
    // even while the status is still ACTIVE.
    if (isUser) return screen == Screen::win ? plusAmount(p.winAmount) : "Lose";
    switch (p.status) {
    case Status::LEAVE:
        return "Left";
    case Status::ACTIVE:
        return "Playing";
    case Status::LOSS:
        return "Lose";
    case Status::WINNER:
        return plusAmount(p.winAmount);
    case Status::DISCONNECT:
        return "Disconnect";
    }
    return {};
}

engine::Color resultColor(const std::string& result) {
    // Amounts won in green; every way of not winning in red, so a loss never reads as a win.
    const bool won = result.starts_with("+") || result == "Winner";
    return won ? engine::Color::rgba8(45, 176, 79) : engine::Color::rgba8(214, 48, 49);
}

void showAvatar(engine::Image* image, const std::string& source) {
    if (!image) return;
    if (source.find("http://") != std::string::npos || source.find("https://") != std::string::npos) {
        session::ServerManager::loadImage(source, image, nullptr);
        return;
    }
    image->sprite = engine::Resources::instance().sprite("Avtar/" + source);
}

void fillOnline(const Rows& rows, Screen screen, std::size_t n) {
    const BoardView* board = BoardView::instance;
    if (!board) return;
    const auto& list = board->gamePlayer.PLAYER;
    const auto& user = LudoGame::Application::user;
    // Both limits count: n = 4 with two listed players fills two rows, and the later rows keep the
    // state they had.
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        const Ludo::model::Player& p = list[i];
        if (auto* row = at(rows.rows, i)) row->setActive(true);
        if (auto* name = at(rows.names, i)) showNameLine(*name, p.name);
        const bool isUser = user && user->userName == p.userName;
        std::string result = resultText(screen, p, isUser);
        // Alone at the table: the other players have gone.
        if (screen == Screen::loss && n == 1) result = "Left";
        if (auto* chips = at(rows.chips, i)) {
            chips->text = result;
            chips->color = resultColor(result);
        }
        showAvatar(at(rows.images, i), p.image);
    }
}

void openAnimation(engine::GameObject& o) {
    // Reopening during the animation would otherwise leave two sequences scaling the same object;
    // a full run takes 0.375 s.
    engine::Tweens::kill(o.transform());
    engine::Tweens::sequence()
        .append(engine::Tweens::scale(o.transform(), 0.0f, openStep))
        .append(engine::Tweens::scale(o.transform(), 1.2f, openStep))
        .append(engine::Tweens::scale(o.transform(), 1.0f, openStep));
}

} // namespace ludo::match::results
