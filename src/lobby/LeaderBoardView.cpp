/*
 * Opens the leaderboard, asks the server for the standings and builds one row per entry. Enabling
 * the view triggers request(), whose reply goes to onAnswer(); that stores the decoded data and
 * shows the running list. The tab handlers only rebuild the rows from the stored data, so they do
 * nothing visible until a first readable answer has come. Every rebuild goes through build(),
 * which removes the old rows before making new ones.
 */
#include "lobby/LeaderBoardView.hpp"

#include <memory>

#include <curl/curl.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/tween/TweenHandle.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/LeaderBoardItem.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "session/ServerManager.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using LudoGame::Constants;
using session::ServerManager;

LeaderBoardView* LeaderBoardView::instance = nullptr;

namespace {
// Shared by the growth in show() and the shrinking in hide(), so both take the same time.
constexpr double kScaleSeconds = 0.3;
/// Every other row: black at alpha 1 of 255.
const engine::Color kShadedRow{0, 0, 0, 1.0f / 255.0f};

// Percent-encodes a picture name for use in an address: "my pic.png" becomes "my%20pic.png". The
// buffer belongs to libcurl and has to be released with curl_free; a failed call gives an empty
// string.
std::string escaped(const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> e(
        curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size())), &curl_free);
    return e ? std::string(e.get()) : std::string();
}
} // namespace

LeaderBoardView::LeaderBoardView() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::LeaderBoardViewShow, [this](const std::string&) { show(); });
}

LeaderBoardView::~LeaderBoardView() {
    // Leaves the pointer alone when a newer view has already replaced this one.
    if (instance == this) instance = nullptr;
}

void LeaderBoardView::awake() {
    wire();
}

void LeaderBoardView::wire() {
    if (wired_) return;
    wired_ = true;
    if (closeBtn) wiring_.push_back(closeBtn->onClick.add([this] { closeButton(); }));
    if (runningTab) wiring_.push_back(runningTab->onClick.add([this] { OnRunnigLeaderBoardButtonClick(); }));
    if (lastTab) wiring_.push_back(lastTab->onClick.add([this] { OnLastLeaderBoardButtonClick(); }));
}

// Does not ask for the standings itself: that is left to onEnable(), so opening the view by
// another way fetches them too.
void LeaderBoardView::show() {
    engine::Engine::resetTimeScales();
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    if (popUp) (void)engine::Tweens::scale(popUp->transform(), 1.0f, kScaleSeconds);
}

void LeaderBoardView::hide() {
    engine::Engine::resetTimeScales();
    ui::PopupAnimation::shrinkAway(popUp, gameObject(), kScaleSeconds);
}

void LeaderBoardView::closeButton() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    hide();
}

// Each opening asks once; the rows of the last answer stay until a readable one comes.
void LeaderBoardView::onEnable() {
    if (itemPrefeb) request();
}

void LeaderBoardView::request() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    auto* hub = ServerManager::Instance;
    if (!hub) {
        engine::Log::warn("LeaderBoardView: no session hub; the rows stay as they are");
        return;
    }
    const auto& user = LudoGame::Application::user;
    // With nobody signed in the request still goes out, with "0" as the user id.
    const std::string userId = user ? std::to_string(user->id) : std::string("0");
    // The answer may come after the view is destroyed, so the callback holds a weak reference and
    // drops the body when the view is gone. The error callback only logs and needs no view.
    engine::Weak<LeaderBoardView> self(this);
    hub->wsPost(
        Constants::SiteUrl::LEADERBOARD_URL(), {{"userId", userId}},
        [self](const std::string& body) {
            if (auto* v = self.get()) v->onAnswer(body);
        },
        [](const std::string& error) {
            engine::Log::warn("LeaderBoardView: no leaderboard ({}); the rows stay as they are", error);
        });
}

void LeaderBoardView::markTab(bool running) {
    // The tab whose board is shown stands out; the other is dimmed.
    auto look = [](engine::Button* tab, bool on) {
        if (!tab) return;
        // Only the alpha changes, so each tab keeps its own tint.
        if (auto* img = tab->gameObject().getComponent<engine::Image>()) img->color.a = on ? 1.0f : 0.45f;
    };
    look(runningTab, running);
    look(lastTab, !running);
}

bool LeaderBoardView::onAnswer(const std::string& body) {
    if (body.find("<!") != std::string::npos) {
        engine::Log::warn("LeaderBoardView: the answer is an HTML page; the rows stay as they are");
        return false;
    }
    auto data = Ludo::model::RecordCodec::decode<Ludo::model::Model::LeaderBoardData>(body);
    if (!data) {
        engine::Log::warn("LeaderBoardView: the answer could not be read; the rows stay as they are");
        return false;
    }
    // Stored only after both checks have passed, so a failed answer leaves the earlier data in
    // place for the tabs as well as the rows.
    leaderBoardData = std::move(*data);
    // A new answer brings up the running list even if the player has switched to the last period
    // while waiting.
    markTab(true);
    build(leaderBoardData->data.cLdr);
    return true;
}

void LeaderBoardView::OnRunnigLeaderBoardButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (!leaderBoardData) return;
    markTab(true);
    build(leaderBoardData->data.cLdr);
}

void LeaderBoardView::OnLastLeaderBoardButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    // Before the first readable answer a click only makes its sound; the tabs keep their look.
    if (!leaderBoardData) return;
    markTab(false);
    build(leaderBoardData->data.lLdr);
}

// Tests run from the most specific form to the least: a full address is used as it is, a name
// containing an image type goes under the download base, and the rest name a built-in avatar. So
// "12.png" is downloaded, while "5" becomes "Avtar/5". The type is matched anywhere in the name
// and in lower case only.
LeaderBoardView::Picture LeaderBoardView::pictureOf(const std::string& image) {
    if (image.empty()) return {};
    // A full address is the operator's own choice of where the picture lives.
    if (image.rfind("http://", 0) == 0 || image.rfind("https://", 0) == 0) return {image, {}};
    if (image.find("jpeg") != std::string::npos || image.find("png") != std::string::npos ||
        image.find("jpg") != std::string::npos)
        return {Constants::SiteUrl::IMAGE_DOWNLOAD_BASE_URL() + escaped(image), {}};
    return {{}, "Avtar/" + image};
}

void LeaderBoardView::build(const std::vector<Item>& items) {
    for (auto& row : leaderBoardItemList)
        if (auto* r = row.get()) r->gameObject().destroy();
    leaderBoardItemList.clear();
    if (!parent || !itemPrefeb) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& entry = items[i];
        engine::GameObject& o = engine::Engine::instance().instantiate(itemPrefeb, *parent);
        o.setActive(true);
        // Numbered from 1, so each row has a path of its own.
        o.setName(o.name() + std::to_string(i + 1));
        auto* row = o.getComponent<LeaderBoardItem>();
        if (!row) continue;
        if (row->name) row->name->text = entry.full_name;
        if (row->amount) row->amount->text = LobbyView::plainDecimal(entry.amount);
        // The rank is the position in the list, not a field of the entry, so the order received is
        // the order shown: index 0 reads "1.".
        if (row->rank) row->rank->text = std::to_string(i + 1) + ".";
        const Picture picture = pictureOf(entry.image);
        if (!picture.url.empty())
            ServerManager::loadImage(picture.url, row->pic, nullptr);
        else if (!picture.resource.empty() && row->pic)
            row->pic->sprite = engine::Resources::instance().sprite(picture.resource);
        // Even indices are shaded, which means ranks 1, 3, 5 and so on; the others keep the
        // template's background.
        if (i % 2 == 0 && row->background) row->background->color = kShadedRow;
        // Remembered so that the next build() can destroy this row.
        leaderBoardItemList.emplace_back(*row);
    }
}

} // namespace ludo::lobby
