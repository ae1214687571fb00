// SettingView: the settings pop-up of the lobby and of the boards. Three switches (sound effects,
// music, vibration) stored for the sound player, and the entries to the language screen, KYC,
// withdrawals, support chat, the privacy page, more games and the support e-mail.
//
// Screens that are not part of this build yet are reached through ScreenHooks; each logs
// "Screen missing: ..." until its screen provides it. The KYC and withdrawal entries exist only in
// the real-money edition; the boards' copy leaves out every entry that leads into the lobby.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Toggle;
} // namespace ludo::engine

namespace ludo::ui {

class SettingView : public engine::Component {
public:
    /// The live settings screen of this scene, or null.
    static SettingView* instance;
    static constexpr double fadeSeconds = 0.3;
    static constexpr float shadeAlpha = 0.7f;
    /// The KYC screen opens on this tab.
    static constexpr const char* kycTab = "Pancard";

    SettingView();
    ~SettingView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Image* background = nullptr; ///< the screen's own shade
    engine::Toggle* Audio = nullptr;
    engine::Toggle* music = nullptr;
    engine::Toggle* vibrate = nullptr;
    engine::GameObject* kycEntry = nullptr;
    engine::GameObject* withdrawalEntry = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Button* languageButton = nullptr;
    engine::Button* kycButton = nullptr;
    engine::Button* withdrawalButton = nullptr;
    engine::Button* supportChatButton = nullptr;
    engine::Button* privacyButton = nullptr;
    engine::Button* moreGamesButton = nullptr;
    engine::Button* supportEmailButton = nullptr;

    void show();
    void hide();
    void closeButton();
    void audioClick();
    void musicClick();
    void vibrateClick();
    void languageClick();
    void privacyPolicy();
    void moreGames();
    void anotherGames();
    void kycOpen();
    void withdrawalOpen();
    void supportChatOpen();
    void supportEmail();

    /// "mailto:" address, "?subject=", "&body=", each part URL-escaped with spaces as "%20".
    static std::string mailtoAddress(std::string_view address, std::string_view subject,
                                     std::string_view body);

protected:
    void awake() override;
    void start() override;

private:
    void wire();
    static void buttonSound();
    static bool signedIn();

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription showHook_;
};

} // namespace ludo::ui
