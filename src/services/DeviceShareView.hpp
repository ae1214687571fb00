// DeviceShareView: shares a picture of the screen with an invitation (with the private table's code
// when shared from a table) through the platform's share sheet, and opens the store page for rating.
// One per lobby scene; it answers the private-table slots' share hook while it exists.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::services {

class DeviceShareView : public engine::Component {
public:
    static DeviceShareView* instance;

    static constexpr const char* lobbyText =
        "Hey I am playing this awesome new game called Ludo Quill, try it and enjoy \n";
    static constexpr const char* codeTextStart =
        "Hey I am playing this awesome new game called Ludo Quill, try it and enjoy Please Use this code \n";
    static constexpr const char* codeTextEnd = "\n For  join  & play game  \n";
    static constexpr const char* subject = "Ludo Quill";
    static constexpr const char* fileName = "shared img.png";
    static constexpr const char* clipboardText =
        "The invitation is on the clipboard.\nPaste it where you want to share it.";

    DeviceShareView();
    ~DeviceShareView() override;

    bool shareFromLobby = false;
    std::string shareText; ///< the text last shared

    /// The invitation with `code` (empty: the stored "CODE").
    void ShareSocialMedia(const std::string& code = {});
    /// The invitation without a code.
    void ShareSocialMediaFromLobby();
    /// Opens the store page outside the app.
    void RateMyApp();

    /// Where the screenshot goes.
    static std::filesystem::path sharedImagePath();

private:
    engine::Routine takeScreenshotAndShare(std::string code);

    engine::Subscription hook_;
};

} // namespace ludo::services
