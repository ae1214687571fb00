/*
 * Shows the loss screen and leaves it for the lobby scene. show() runs open(), which starts the
 * animation and sound, activates the object and wires the button, and then has fillOnline write
 * the rows through pointers to this view's own lists.
 */
#include "match/LoseView.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "match/ResultRows.hpp"
#include "model/Constants.hpp"
#include "services/AdManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

LoseView* LoseView::instance = nullptr;

LoseView::LoseView() {
    instance = this;
}

LoseView::~LoseView() {
    if (instance == this) instance = nullptr;
}

void LoseView::awake() {
    if (backButton && !backClick_.active())
        backClick_ = backButton->onClick.add([this] { backButtonClick(); });
}

void LoseView::open() {
    results::openAnimation(gameObject());
    if (ui::SoundManager::instance) ui::SoundManager::instance->lossScreenMusic();
    gameObject().setActive(true);
    // awake() may run more than once; its active() check keeps one press from running
    // backButtonClick() twice.
    awake();
}

void LoseView::show(std::int32_t noOfPlayers) {
    open();
    // Clamped before the cast, since -1 as size_t would be huge and let every listed player
    // through; here it fills no row.
    results::fillOnline({&noOfPlayersWinPanel, &playersImage, &playersName, &playersChips},
                        results::Screen::loss, static_cast<std::size_t>(std::max(noOfPlayers, 0)));
}

void LoseView::hide() {
    gameObject().setActive(false);
}

void LoseView::backButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(LudoGame::Constants::Scene::LOBBY_SCENE);
    if (services::AdManager::instance) services::AdManager::instance->ShowFullScreenAd();
}

} // namespace ludo::match
