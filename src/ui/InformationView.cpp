/*
 * Fills one dialog from the live board in one of two ways. An offline board hides the table rows
 * and lists the mode and the seated players; otherwise the rows show the amounts and player counts
 * of the board's current game. Opening and closing are animated over the same fadeSeconds, and the
 * texts are read afresh at each show(), not kept up to date while the dialog is open.
 */
#include "ui/InformationView.hpp"

#include <fmt/format.h>

#include "engine/core/GameObject.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "model/Constants.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::ui {

InformationView* InformationView::instance = nullptr;

namespace {

// Amounts and counts in their shortest form: 10, 2.5.
template <class T> std::string plain(T v) {
    return fmt::format("{}", v);
}

} // namespace

InformationView::InformationView() {
    instance = this;
}

InformationView::~InformationView() {
    // Cleared only while it still points here, so a successor that has registered itself stays
    // reachable.
    if (instance == this) instance = nullptr;
}

void InformationView::awake() {
    wireButtons();
}

void InformationView::wireButtons() {
    // Called from both awake() and show(); an active subscription means the button is already
    // connected.
    if (closeBtn && !closeClick_.active()) closeClick_ = closeBtn->onClick.add([this] { closeButton(); });
}

void InformationView::show() {
    if (SoundManager::instance) SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wireButtons();
    PopupAnimation::growIn(background, shadeAlpha, popUp, fadeSeconds);
    const match::BoardView* board = match::BoardView::instance;
    // With no board at all this is false, so the rows are shown and keep whatever texts they had.
    const bool offline = board && board->offlineBoard;
    for (engine::GameObject* row : tableRows)
        if (row) row->setActive(!offline);
    if (offlinePlayers) offlinePlayers->gameObject().setActive(offline);
    if (offline) {
        // No table offline, so no amounts: the mode and who sits at the board instead.
        const bool computer = board->playWithComputer;
        const bool teams = engine::Prefs::instance().getString(
                               LudoGame::Constants::PKeys::SINGLE_ORTEAM_UP) == "TeamUpplayerToggle";
        // Playing against the computer takes precedence: the stored team choice matters only when
        // playWithComputer is false.
        if (gameName)
            gameName->text = computer ? "Vs Computer" : teams ? "Pass & Play: teams" : "Pass & Play";
        std::string names;
        // A seat counts only when its place is active and its name is not empty. The line break
        // goes in front of every name but the first, so seats "A", empty and "B" give two lines
        // with no gap.
        for (const auto& seat : board->playerViews)
            if (seat.place && seat.place->activeSelf() && seat.view && seat.view->playerName &&
                !seat.view->playerName->text.empty())
                names += (names.empty() ? "" : "\n") + seat.view->playerName->text;
        if (offlinePlayers) offlinePlayers->text = names;
        return;
    }
    if (match::BoardView::instance) {
        const auto& game = match::BoardView::instance->gamePlayer.GAME;
        if (entryAmount) entryAmount->text = plain(game.maxAmount);
        if (winAmount) winAmount->text = plain(game.winAmount);
        if (minplayer) minplayer->text = plain(game.minPlayer);
        if (Maxplayer) Maxplayer->text = plain(game.maxPlayer);
    }
    // An unset category reads as 0 and leaves the title as it is.
    if (gameName && engine::Prefs::instance().getInt(LudoGame::Constants::PKeys::roomCategory, 0) == 1)
        gameName->text = "Play With Friends";
}

void InformationView::hide() {
    // The dialog's own object is passed along because it is hidden only once the panel has shrunk.
    PopupAnimation::shrinkAway(popUp, gameObject(), fadeSeconds, background);
}

void InformationView::closeButton() {
    if (SoundManager::instance) SoundManager::instance->buttonClickMusic();
    hide();
}

} // namespace ludo::ui
