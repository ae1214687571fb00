/*
 * Fills and shows the end-of-match screen, by one path for online games and another for offline
 * ones. show() leaves the rows to results::fillOnline, while showForLocalPlayer() works out
 * heading and rows from the seat records and from localSeats, which has to be set beforehand. Both
 * go through open() for animation, sound and activation, then through layOutButtons(). Rows and
 * seats are separate numbers: in two-player and team games a seat can land in a row other than its
 * own.
 */
#include "match/CongratulationView.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/NameLine.hpp"
#include "match/PlayerView.hpp"
#include "match/ResultRows.hpp"
#include "model/Constants.hpp"
#include "services/AdManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

using Player = Ludo::model::Player;
using Status = Player::PlayerStatus;

CongratulationView* CongratulationView::instance = nullptr;

CongratulationView::CongratulationView() {
    instance = this;
}

CongratulationView::~CongratulationView() {
    if (instance == this) instance = nullptr;
}

// Also called from open(), so a button assigned after the first pass is still bound the next time
// the screen opens. The active() checks keep a bound button from getting a second handler.
void CongratulationView::awake() {
    if (backButton && !backClick_.active())
        backClick_ = backButton->onClick.add([this] { backButtonClick(); });
    if (playAgainButton && !playAgainClick_.active())
        playAgainClick_ = playAgainButton->onClick.add([this] { playAgainClick(); });
}

// `won` picks only the sound here; the heading, picture and particles are up to the caller. show()
// passes nothing and so gets the winner's music.
void CongratulationView::open(bool won) {
    results::openAnimation(gameObject());
    if (auto* sound = ui::SoundManager::instance) {
        if (won)
            sound->WinnerScreenMusic();
        else
            sound->lossScreenMusic();
    }
    gameObject().setActive(true);
    awake();
}

void CongratulationView::layOutButtons(bool offline) {
    // Offline the lobby button makes room for "Play again" beside it.
    if (playAgainButton) playAgainButton->gameObject().setActive(offline);
    // Both positions are written each time, so a view used offline and then online gets its lobby
    // button back to the centre.
    if (backButton) backButton->gameObject().transform().localPosition.x = offline ? -225.0f : 0.0f;
}

void CongratulationView::show(std::int32_t noOfPlayers) {
    open();
    layOutButtons(false);
    if (titleText) titleText->text = "Congratulations!";
    // fillOnline is not given these labels, so seat names from an earlier offline game would
    // otherwise stay beside the new rows.
    for (engine::Text* t : playersSeatName)
        if (t) t->text.clear();
    // The count is clamped first because a negative number cast to size_t would become a huge one.
    results::fillOnline({&noOfPlayersWinPanel, &playersImage, &playersName, &playersChips},
                        results::Screen::win, static_cast<std::size_t>(std::max(noOfPlayers, 0)));
    showParticles();
}

void CongratulationView::showParticles() {
    if (particle1) particle1->setActive(true);
    if (particle2) particle2->setActive(true);
}

// `row` picks the widgets, `seat` picks the name and picture. Each part checks its own bounds and
// pointers, so a missing widget or seat skips that part and the rest of the row is still filled.
void CongratulationView::fillRow(std::size_t row, const std::string& name, const std::string& result,
                                 std::size_t seat) {
    if (row < noOfPlayersWinPanel.size() && noOfPlayersWinPanel[row])
        noOfPlayersWinPanel[row]->setActive(true);
    if (row < playersName.size() && playersName[row]) playersName[row]->text = name;
    if (row < playersChips.size() && playersChips[row]) {
        playersChips[row]->text = result;
        // The colour is chosen from the result text itself, so rewording "Winner" or "Loser" in
        // the callers also affects resultColor().
        playersChips[row]->color = results::resultColor(result);
    }
    if (row < playersSeatName.size() && playersSeatName[row] && seat < localSeats.names.size())
        showNameLine(*playersSeatName[row], localSeats.names[seat]);
    const BoardView* board = BoardView::instance;
    if (row < playersImage.size() && playersImage[row] && board && seat < board->playerViews.size()) {
        const PlayerView* pv = board->playerViews[seat].view;
        if (pv && pv->localPlayerImage) playersImage[row]->sprite = pv->localPlayerImage->sprite;
    }
}

std::string CongratulationView::localHeading(std::int32_t noOfPlayers,
                                             const std::vector<Player>& players) const {
    // A place counts only for a seat marked WINNER. Everything else, including a seat beyond the
    // list, gives 0, which the code below reads as not placed.
    auto placeOf = [&](std::size_t seat) {
        return seat < players.size() && players[seat].status == Status::WINNER ? players[seat].winPos : 0;
    };
    if (localSeats.againstComputer) {
        const int place = placeOf(0);
        if (place == 1) return "You won!";
        if (place == 2) return "You finished 2nd";
        if (place == 3) return "You finished 3rd";
        // Reached by fourth place and by a user who never finished.
        return "You lost";
    }
    if (localSeats.teamUp) {
        // A team has won only when both partners are placed. With seats 1 and 3 placed and seat 2
        // still playing, the pair 0 and 2 fails and the names of seats 1 and 3 make the heading.
        for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 2}, {1, 3}})
            if (placeOf(a) > 0 && placeOf(b) > 0)
                return localSeats.names[a] + " & " + localSeats.names[b] + " win!";
        return "Game over";
    }
    const auto n = static_cast<std::size_t>(std::max(noOfPlayers, 0));
    // In a two-player game only seats 0 and 2 are in use, so a first place on seat 1 or 3 is
    // passed over. With three or four players any seat can be named.
    for (std::size_t seat = 0; seat < players.size() && seat < localSeats.names.size(); ++seat)
        if (placeOf(seat) == 1 && (n != 2 || seat == 0 || seat == 2))
            return localSeats.names[seat] + " wins!";
    return "Game over";
}

void CongratulationView::showForLocalPlayer(std::int32_t noOfPlayers, const std::vector<Player>& players) {
    // The heading comes before open() because `won` is read from it and chooses the sound. That
    // test compares with the literal "You won!", so the text must stay the same here and in
    // localHeading().
    const std::string heading = localHeading(noOfPlayers, players);
    // Against the computer only first place is a win; whoever wins a game on one device, someone won.
    const bool won = !localSeats.againstComputer || heading == "You won!";
    open(won);
    layOutButtons(true);
    if (titleText) titleText->text = heading;
    if (art) art->sprite = engine::Resources::instance().sprite(won ? "Ui/trophy" : "Ui/coins");
    const auto n = static_cast<std::size_t>(std::max(noOfPlayers, 0));
    // Seats beyond the list come back as null and match no status, so a short list leaves rows
    // unfilled instead of reading past its end.
    auto player = [&](std::size_t i) -> const Player* { return i < players.size() ? &players[i] : nullptr; };
    auto is = [&](std::size_t i, Status s) { return player(i) && player(i)->status == s; };
    // The rows follow the stored setting, the heading follows localSeats.teamUp, so the two have
    // to agree.
    const bool teamUp = engine::Prefs::instance().getString(LudoGame::Constants::PKeys::SINGLE_ORTEAM_UP) ==
                        "TeamUpplayerToggle";
    if (n == 2 && !teamUp) {
        // Seats 0 and 2 play; the winner takes row 0, the other row 1.
        for (std::size_t seat : {std::size_t{0}, std::size_t{2}}) {
            // If seat 2 wins with winPos 1 while seat 0 is still ACTIVE, row 0 shows "1" and
            // "Winner" for seat 2, and row 1 shows "2" and "Loser" for seat 0.
            if (is(seat, Status::WINNER))
                fillRow(0, std::to_string(player(seat)->winPos), "Winner", seat);
            else if (is(seat, Status::ACTIVE))
                fillRow(1, "2", "Loser", seat);
        }
    } else if (teamUp) {
        for (std::size_t i = 0; i < n && i < noOfPlayersWinPanel.size(); ++i)
            if (noOfPlayersWinPanel[i]) noOfPlayersWinPanel[i]->setActive(true);
        struct Pair {
            std::size_t a, b;
            const char* labelA;
            const char* labelB;
        };
        for (const Pair& pair : {Pair{0, 2, "Player 1", "Player 3"}, Pair{1, 3, "Player 2", "Player 4"}}) {
            const bool won = is(pair.a, Status::WINNER) && is(pair.b, Status::WINNER);
            // The winning pair takes rows 0 and 1, the other rows 2 and 3. If seats 1 and 3 won,
            // seats 0 and 2 go to rows 2 and 3, and seats 1 and 3 to rows 0 and 1. The pairs get
            // separate rows only when exactly one of them has won.
            const std::size_t first = won ? 0 : 2;
            const char* result = won ? "Winner" : "Loser";
            fillRow(first, pair.labelA, result, pair.a);
            fillRow(first + 1, pair.labelB, result, pair.b);
        }
    } else {
        // Here the row is the seat number, so rows are not sorted by place. A seat still ACTIVE at
        // the end is given the last place: in a four-player game it shows "4".
        for (std::size_t i = 0; i < n; ++i) {
            if (i < noOfPlayersWinPanel.size() && noOfPlayersWinPanel[i])
                noOfPlayersWinPanel[i]->setActive(true);
            if (is(i, Status::WINNER))
                fillRow(i, std::to_string(player(i)->winPos), "Winner", i);
            else if (is(i, Status::ACTIVE))
                fillRow(i, std::to_string(n), "Loser", i);
        }
    }
    // Both outcomes set the particles, because hide() leaves them as they are and an earlier win
    // would otherwise still show on a loss.
    if (won)
        showParticles();
    else {
        // A loss is not celebrated.
        if (particle1) particle1->setActive(false);
        if (particle2) particle2->setActive(false);
    }
}

void CongratulationView::hide() {
    gameObject().setActive(false);
}

// Reloads whichever scene is active by its name; with no active scene only the click is heard.
void CongratulationView::playAgainClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (!engine::Engine::exists()) return;
    auto& scenes = engine::Engine::instance().scenes();
    if (const engine::Scene* scene = scenes.activeScene()) scenes.loadSceneAsync(scene->name());
}

// The lobby load is asynchronous and requested first, so the advert call does not wait for the
// scene change.
void CongratulationView::backButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(LudoGame::Constants::Scene::LOBBY_SCENE);
    if (services::AdManager::instance) services::AdManager::instance->ShowFullScreenAd();
}

} // namespace ludo::match
