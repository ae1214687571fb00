/*
 * Builds a two-slot carousel and turns it on a real-time routine. The first child of "Context" is
 * the picture shown and the second holds the one at `cIndex`, so the shown index is one behind,
 * wrapping at zero. A step moves the first child to the end and then loads the next picture into
 * the slot now second; that order keeps the visible picture unchanged during the load.
 */
#include "ui/SlideShowEffect.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"

namespace ludo::ui {

using engine::GameObject;
using engine::Image;

engine::Event<int> SlideShowEffect::OnClick;

void SlideShowEffect::start() {
    started_ = true;
    stepper_ = startRoutine(stepping());
    if (!sprites.empty()) build();
}

// Does nothing until start() has launched the first routine. Later calls stop the old one before
// starting another, so two never step the same carousel.
void SlideShowEffect::onEnable() {
    // Hiding the carousel stops its routine; it steps on when shown again.
    if (!started_) return;
    stopRoutine(stepper_);
    stepper_ = startRoutine(stepping());
}

void SlideShowEffect::build() {
    GameObject& self = gameObject();
    const engine::Vec2 size = self.transform().sizeDelta;
    auto& scroll = self.addComponent<engine::ScrollRect>();

    GameObject& ctx = self.createChild("Context");
    ctx.transform().sizeDelta = size;
    ctx.transform().setLocalScale(1.0f);
    ctx.transform().localPosition = {};
    scroll.setContent(&ctx);

    if (orientation == Orientation::HORIZONTAL) {
        auto& row = ctx.addComponent<engine::HorizontalLayoutGroup>();
        row.childControlWidth = row.childControlHeight = false;
        row.childForceExpandWidth = row.childForceExpandHeight = false;
        scroll.horizontal = true;
        scroll.vertical = false;
        GameObject& barObject = self.createChild("HScrollbar");
        auto& bar = barObject.addComponent<engine::Scrollbar>();
        bar.setDirection(engine::ScrollbarDirection::LeftToRight);
        bar.setValueWithoutNotify(0.0f);
        scroll.setHorizontalScrollbar(&bar);
    } else {
        self.addComponent<engine::VerticalLayoutGroup>();
    }

    auto slot = [&](const char* name) -> Image& {
        GameObject& o = ctx.createChild(name);
        o.transform().sizeDelta = size;
        auto& img = o.addComponent<Image>(sprites.front());
        img.preserveAspect = true;
        if (slideType == SlideType::BUTTON)
            clicks_.push_back(o.addComponent<engine::Button>().onClick.add([this] { buttonClick(); }));
        return img;
    };
    // Both slots begin with the first picture. With three pictures, loadNextImage() then raises
    // `cIndex` from 0 to 1 and puts picture 1 in the second slot, leaving 0 on show.
    img1 = &slot("Image1");
    img2 = &slot("Image2");
    built_ = true;
    loadNextImage();
}

GameObject* SlideShowEffect::context() const {
    return built_ ? gameObject().find("Context") : nullptr;
}

void SlideShowEffect::loadNextImage() {
    if (sprites.empty()) return;
    cIndex += 1;
    if (cIndex < 0 || cIndex >= static_cast<int>(sprites.size())) cIndex = 0;
    GameObject* ctx = context();
    if (!ctx) return;
    // Looked up by position, not through `img2`, because the two objects swap places at every
    // step.
    if (GameObject* second = ctx->child(1))
        if (auto* img = second->getComponent<Image>())
            img->sprite = sprites[static_cast<std::size_t>(cIndex)];
}

void SlideShowEffect::step() {
    GameObject* ctx = context();
    if (!ctx || ctx->childCount() < 2) return;
    ctx->child(0)->setAsLastSibling();
    loadNextImage();
}

engine::Routine SlideShowEffect::stepping() {
    for (;;) {
        // The interval is read anew each round and `isAutoSlide` only after the wait, so a change
        // to either needs no restart of the routine.
        co_await engine::waitRealtime(slideInterval);
        if (isAutoSlide && !sprites.empty()) step();
    }
}

void SlideShowEffect::buttonClick() {
    if (sprites.empty()) return;
    const int count = static_cast<int>(sprites.size());
    // With three pictures, `cIndex` 2 reports 1, and `cIndex` 0 reports 2. A single picture gives
    // 0.
    OnClick.raise(cIndex == 0 ? count - 1 : cIndex - 1);
}

} // namespace ludo::ui
