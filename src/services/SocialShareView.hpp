// SocialShareView: a plain-text invitation with the private table's code through the platform's
// share chooser.
#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::services {

class SocialShareView : public engine::Component {
public:
    static constexpr const char* subjectText = "Ludo Tarnel \n";
    static constexpr const char* bodyStart =
        "Hey I am playing this awesome new game called Ludo Tarnel, try it and enjoy Please Use this code \n";
    static constexpr const char* bodyEnd = "\n For  join  & play game  \n";
    static constexpr const char* chooserTitle = "Share Via";

    std::string subject;
    std::string body;

    void OnAndroidTextSharingClick();

private:
    engine::Routine shareText();
};

} // namespace ludo::services
