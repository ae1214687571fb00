/*
 * Runs the profile panel from opening to the server's answers. Lobby hooks registered at
 * construction call show() and hide(); show() fills the fields from Application::user and
 * subscribes to three ServerManager events, and hide() or a disable drops those subscriptions. The
 * picture is tracked twice: the sprite on screen, and pictureName_, the name that updateProfile()
 * sends. A save or an upload only starts the request and puts up the loader; the matching event
 * handler takes the loader down and decides whether the panel closes.
 */
#include "account/ProfileView.hpp"

#include "account/AccountCommon.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/ImagePickerService.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/Responce.hpp"
#include "model/UploadImageData.hpp"
#include "session/GameUtil.hpp"
#include "session/ServerManager.hpp"
#include "ui/PopupAnimation.hpp"

namespace ludo::account {

using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Application;
using LudoGame::Constants;
using session::ServerManager;
namespace c = common;

ProfileView* ProfileView::instance = nullptr;

ProfileView::ProfileView() {
    instance = this;
    // Hooked up here rather than in awake(), so other screens can open the panel as soon as the
    // object is constructed. An inactive panel ignores the hide hook, so no closing animation
    // starts on it.
    showHook_ = ScreenHooks::provide(ScreenHook::ProfileViewShow, [this](const std::string&) { show(); });
    hideHook_ = ScreenHooks::provide(ScreenHook::ProfileViewHide, [this](const std::string&) {
        if (gameObject().activeSelf()) hide();
    });
}

ProfileView::~ProfileView() {
    // A newer view may already have taken over the pointer; only the view it still names may clear
    // it.
    if (instance == this) instance = nullptr;
}

void ProfileView::awake() {
    wire();
}

void ProfileView::wire() {
    // Both awake() and show() come here. Without the flag the second call would add every handler
    // again and one click would act twice.
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (ProfileView::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(backButton, &ProfileView::backButtonClick);
    click(saveButton, &ProfileView::updateProfile);
    click(uploadButton, &ProfileView::uploadFileClick);
    click(changePasswordButton, &ProfileView::changePasswordButtonClick);
    for (engine::Button* b : avatarButtons)
        click(b, &ProfileView::profileSelectClick);
}

void ProfileView::show() {
    if (!Application::user) {
        // Only a signed-in player has a profile; the lobby asks for an account instead.
        ScreenHooks::run(ScreenHook::LogInPanelShow);
        return;
    }
    engine::Engine::resetTimeScales();
    c::popUpSound();
    gameObject().setActive(true);
    wire();
    ui::PopupAnimation::growIn(background, shadeAlpha, popUp, fadeSeconds);
    // show() can run again while the panel is open; the active() checks keep it at one
    // subscription per event, so an answer is handled once.
    if (!updateAnswer_.active())
        updateAnswer_ = ServerManager::ProfileUpdateResponseEventer.add(
            [this](const net::PvObject& p) { ProfileUpdateResponseEvent(p); });
    if (!uploadAnswer_.active())
        uploadAnswer_ = ServerManager::UploadImageDoneEventer.add(
            [this](const std::string& m) { UploadImageDoneEvent(m); });
    if (!profilePush_.active())
        profilePush_ = ServerManager::ProfileEventer.add([this](const net::PvObject& p) { profileEvent(p); });

    const Ludo::model::User& user = *Application::user;
    // The lobby's picture is the one shown; its server name is the account's.
    pictureName_ = user.image;
    // Reusing the lobby's sprite avoids loading the picture again. showPicture() is the fallback
    // when the lobby or its image is absent.
    auto* lobbyView = lobby::LobbyView::instance;
    if (profileImage && lobbyView && lobbyView->profilImage)
        profileImage->sprite = lobbyView->profilImage->sprite;
    else
        showPicture(user.image);
    if (name) name->setTextWithoutNotify(user.fullName);
    auto amount = [](engine::Text* t, float v) {
        if (t) t->text = lobby::LobbyView::plainDecimal(v);
    };
    amount(referralAmount, user.referralAmount);
    amount(depositAmount, user.depositeAmount);
    amount(totalAmount, user.totalAmount);
    amount(winAmount, user.cashAmount);
}

void ProfileView::hide() {
    engine::Engine::resetTimeScales();
    // Dropped before the animation, so an answer arriving during the 0.3 seconds of shrinking no
    // longer reaches this panel.
    unsubscribe();
    ui::PopupAnimation::shrinkAway(popUp, gameObject(), fadeSeconds, background);
}

void ProfileView::unsubscribe() {
    updateAnswer_.reset();
    uploadAnswer_.reset();
    profilePush_.reset();
}

void ProfileView::onDisable() {
    // Covers a panel that is switched off by some way other than hide().
    unsubscribe();
}

void ProfileView::backButtonClick() {
    c::buttonSound();
    hide();
}

void ProfileView::profileSelectClick() {
    c::buttonSound();
    // One handler serves all avatar buttons, so the event system's selection tells which was
    // pressed. Pressing the object named "7" shows its sprite and sets pictureName_ to "7";
    // nothing is sent until updateProfile().
    engine::GameObject* pressed = engine::Engine::instance().eventSystem().currentSelectedGameObject();
    if (!pressed) return;
    auto* picture = pressed->getComponent<engine::Image>();
    if (!picture) return;
    if (profileImage) profileImage->sprite = picture->sprite;
    // The server knows an avatar by its bare name: the object is named so.
    pictureName_ = pressed->name();
}

// Changes only the sprite; callers set pictureName_ themselves. An empty name gives the lobby's
// default picture.
void ProfileView::showPicture(const std::string& image) {
    if (!profileImage) return;
    if (image.empty())
        profileImage->sprite = engine::Resources::instance().sprite(lobby::LobbyView::defaultPicture);
    else
        session::GameUtil::loadProfile(image, profileImage);
}

void ProfileView::updateProfile() {
    c::buttonSound();
    if (!c::connected()) {
        c::showMessage(connectionLostText);
        return;
    }
    net::PvObject p;
    p.PutUtfString(Constants::Param::FULL_NAME, name ? name->text() : std::string());
    p.PutUtfString(Constants::Param::IMAGE, pictureName_);
    ServerManager::Instance->profileUpdateRequest(std::move(p));
    c::showLoader(updatingText);
}

void ProfileView::ProfileUpdateResponseEvent(const net::PvObject& param) {
    auto answer = c::read<Ludo::model::Responce>(param);
    // The loader goes first, whatever the answer. One that cannot be decoded shows an empty
    // message, and without a true status the panel stays open with the typed name intact.
    c::hideLoader();
    c::showMessage(answer ? answer->message : std::string());
    if (answer && answer->status) hide();
}

void ProfileView::uploadFileClick() {
    c::buttonSound();
    engine::ImagePickRequest request;
    request.title = "Pick Image";
    request.outputName = "sPiker";
    request.maxSize = 1024;
    // The picker answers through a callback, possibly after this view is destroyed; the weak
    // reference then yields null and the answer is dropped.
    engine::Weak<ProfileView> self(this);
    engine::Services::instance().imagePicker->pickImage(request, [self](const engine::ImagePickAnswer& a) {
        ProfileView* view = self.get();
        if (!view || a.kind != engine::ImagePickAnswer::Kind::File) return; // the screen is gone, or no file
        if (!ServerManager::Instance) return;
        c::PreparedPhoto photo = c::preparePhoto(a.file.string(), uploadSide);
        // Empty bytes mean the photo could not be prepared, and problem holds the text for the
        // player. The uploading loader appears only once there is something to send.
        if (photo.bytes.empty()) {
            c::hideLoader();
            c::showMessage(photo.problem);
            return;
        }
        c::showLoader(uploadingText);
        ServerManager::Instance->UploadFileByte(std::move(photo.bytes));
    });
}

void ProfileView::UploadImageDoneEvent(const std::string& msg) {
    c::hideLoader();
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::UploadImageData>(msg);
    if (!answer) {
        // A transport failure arrives as an error text, not as an answer of the operator.
        engine::Log::warn("Picture upload ended without an answer");
        c::showMessage(uploadFailedText);
        return;
    }
    if (!answer->status) {
        c::showMessage(answer->message);
        return;
    }
    hide();
    c::showMessage(answer->message);
    pictureName_ = answer->data;
    auto* lobbyView = lobby::LobbyView::instance;
    // Only the lobby's picture is loaded anew: this panel is closing, and the next show() copies
    // its sprite from there.
    if (lobbyView && lobbyView->profilImage)
        session::GameUtil::loadProfile(answer->data, lobbyView->profilImage);
}

// The event serves only as a signal: its payload is ignored and the picture is read from
// Application::user. The name and money figures stay as they are until the next show().
void ProfileView::profileEvent(const net::PvObject&) {
    if (!Application::user) return;
    pictureName_ = Application::user->image;
    showPicture(Application::user->image);
}

void ProfileView::changePasswordButtonClick() {
    c::buttonSound();
    hide();
    ScreenHooks::run(ScreenHook::ChangePasswordViewShow);
}

} // namespace ludo::account
