// ProfileView: the signed-in player's name, picture and money figures; the display name and a
// built-in avatar go to the game server, a photo of the player's own to the HTTP API as an upload,
// and the change-password dialog opens from here. Subscribed to the update answer, the upload answer
// and the profile push only while shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class InputField;
class Text;
} // namespace ludo::engine

namespace ludo::account {

class ProfileView : public engine::Component {
public:
    static ProfileView* instance;
    static constexpr double fadeSeconds = 0.3;
    static constexpr float shadeAlpha = 0.7f;
    static constexpr int uploadSide = 150;
    static constexpr const char* connectionLostText = "Connection lost \n Please check your Connection";
    static constexpr const char* updatingText = "Profile is updating \n Please Wait ";
    static constexpr const char* uploadingText = "Profile is uploading \n Please Wait ";
    static constexpr const char* uploadFailedText = "The picture could not be uploaded. Please try again.";

    ProfileView();
    ~ProfileView() override;

    // Scene references.
    engine::Image* background = nullptr; ///< the screen's own shade
    engine::GameObject* popUp = nullptr;
    engine::Image* profileImage = nullptr;
    engine::InputField* name = nullptr;
    engine::Text* referralAmount = nullptr;
    engine::Text* depositAmount = nullptr;
    engine::Text* totalAmount = nullptr;
    engine::Text* winAmount = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* saveButton = nullptr;
    engine::Button* uploadButton = nullptr;
    engine::Button* changePasswordButton = nullptr;
    /// The avatar buttons; each object is named as the server names its picture ("1" ... "12").
    std::vector<engine::Button*> avatarButtons;

    void show();
    void hide();
    void backButtonClick();
    void profileSelectClick();
    void updateProfile();
    void uploadFileClick();
    void changePasswordButtonClick();
    void ProfileUpdateResponseEvent(const net::PvObject& param);
    void UploadImageDoneEvent(const std::string& msg);
    void profileEvent(const net::PvObject& param);

    /// The server's name of the picture shown now: what a save sends as "IMAGE".
    const std::string& pictureName() const { return pictureName_; }

protected:
    void awake() override;
    void onDisable() override;

private:
    void wire();
    void showPicture(const std::string& image);
    void unsubscribe();

    bool wired_ = false;
    std::string pictureName_;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription updateAnswer_, uploadAnswer_, profilePush_;
    engine::Subscription showHook_, hideHook_;
};

} // namespace ludo::account
