#include "services/SocialShareView.hpp"

#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "model/Constants.hpp"
#include "services/DeviceShareView.hpp"
#include "ui/MessageView.hpp"

namespace ludo::services {

using LudoGame::Constants;

void SocialShareView::OnAndroidTextSharingClick() {
    subject = subjectText;
    body = bodyStart + engine::Prefs::instance().getString(Constants::PKeys::CODE) + bodyEnd +
           Constants::SiteUrl::ShareUrl();
    startRoutine(shareText());
}

engine::Routine SocialShareView::shareText() {
    co_await engine::endOfFrame();
    engine::ShareRequest request;
    request.subject = subject;
    request.text = body;
    request.chooserTitle = chooserTitle;
    request.done = [](engine::ShareOutcome outcome) {
        if (outcome == engine::ShareOutcome::Clipboard && ui::MessageView::instance)
            ui::MessageView::instance->show(DeviceShareView::clipboardText);
    };
    engine::Services::instance().share->shareText(request);
}

} // namespace ludo::services
