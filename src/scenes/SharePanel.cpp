/*
 * Attaches the device-share, social-share and rating views to one new child of the canvas, with no
 * images or layout, and hands no reference back to the caller.
 */
#include "scenes/SharePanel.hpp"

#include "engine/core/GameObject.hpp"
#include "services/DeviceShareView.hpp"
#include "services/RatingPopUpView.hpp"
#include "services/SocialShareView.hpp"

namespace ludo::scenes {

void buildShareViews(engine::GameObject& canvas) {
    engine::GameObject& o = canvas.createChild("DeviceShareView");
    o.addComponent<services::DeviceShareView>();
    o.addComponent<services::SocialShareView>();
    o.addComponent<services::RatingPopUpView>();
}

} // namespace ludo::scenes
