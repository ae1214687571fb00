/*
 * Turns queued input into calls on widgets. processInput() drains the queue through deliver(); a
 * press is hit-tested by raycast() and resolved to a control and a drag target, which a Pointer
 * record remembers until the matching up. Moves work from that record without a new hit test,
 * while an up tests again to decide whether it is a click. The records hold weak references, since
 * handlers may destroy widgets between events. click() and type() skip the queue and the hit test
 * and call the widgets at once.
 */
#include "engine/ui/EventSystem.hpp"

#include <cmath>
#include <exception>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Selectable.hpp"

namespace ludo::engine {

namespace {

/// The nearest enabled control at or above `o` (a disabled component lets the tap through).
Selectable* pressHandler(GameObject* o) {
    // An enabled control that is not interactable is still returned, so the caller can let it
    // swallow the press instead of reaching a control further up.
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// The nearest object wins; when one object carries both, the ScrollRect is preferred.
Component* dragHandler(GameObject* o) {
    for (; o; o = o->parent()) {
        if (auto* s = o->getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
        if (auto* b = o->getComponent<Scrollbar>(); b && b->isActiveAndEnabled()) return b;
    }
    return nullptr;
}

ScrollRect* wheelHandler(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* s = o->getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// Says whether the pointer was inside the viewport of the ScrollRect that owns `content`. It is
// checked when the walk reaches that object, at whatever depth it lies.
struct Clip {
    const GameObject* content;
    bool inside;
};

GameObject* hitIn(GameObject& o, Vec2 p, std::vector<Clip>& clips) {
    if (!o.activeSelf() || o.destroying()) return nullptr;
    for (const Clip& c : clips)
        if (c.content == &o && !c.inside) return nullptr;
    const ScrollRect* sr = o.getComponent<ScrollRect>();
    const bool clipping = sr && sr->isActiveAndEnabled() && sr->content();
    // Only the content subtree is cut off, so other children of the ScrollRect can be hit outside
    // the viewport. The entry is popped after the children, which keeps the shared list matched to
    // the current ancestors.
    if (clipping) clips.push_back({sr->content(), sr->viewportContains(p)});
    GameObject* hit = nullptr;
    const auto& kids = o.children();
    // Later siblings are drawn on top, so they are tried first, and the loop stops at the first
    // hit. The object's own graphics come after its children because they lie beneath them.
    for (auto it = kids.rbegin(); it != kids.rend() && !hit; ++it)
        hit = hitIn(**it, p, clips);
    if (clipping) clips.pop_back();
    if (hit) return hit;
    for (auto& c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->raycastTarget && g->isActiveAndEnabled() && g->contains(p)) return &o;
    }
    return nullptr;
}

// Contains whatever a handler throws and reports it as false, so one failing handler cannot stop
// the caller.
template <class Fn> bool guarded(const char* what, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::error("{} handler raised: {}", what, e.what());
    } catch (...) {
        Log::error("{} handler raised an unknown exception", what);
    }
    return false;
}

} // namespace

GameObject* EventSystem::currentSelectedGameObject() const {
    return selected_.get();
}

void EventSystem::setSelectedGameObject(GameObject* o) {
    GameObject* old = selected_.get();
    if (old == o) return;
    selected_ = Weak<GameObject>(o);
    // Handlers of the old control may select something else; they see the new selection already.
    if (old)
        if (auto* s = old->getComponent<Selectable>()) s->deselect();
    // deselect() may have selected something else or destroyed `o`; in both cases the weak
    // reference no longer yields `o`, and select() is skipped.
    if (o && selected_.get() == o)
        if (auto* s = o->getComponent<Selectable>()) s->select();
}

InputField* EventSystem::focusedInputField() const {
    GameObject* o = selected_.get();
    if (!o) return nullptr;
    auto* f = o->getComponent<InputField>();
    // A selected field that has lost focus or become non-interactable gives nullptr, and deliver()
    // then drops text and edit keys.
    return f && f->isFocused() && f->isInteractableNow() ? f : nullptr;
}

std::vector<GameObject*> EventSystem::rootsInDrawOrder() {
    std::vector<GameObject*> out;
    if (!Engine::exists()) return out;
    SceneManager& scenes = Engine::instance().scenes();
    if (Scene* s = scenes.activeScene())
        for (auto& r : s->roots())
            out.push_back(r.get());
    for (auto& r : scenes.keptScene().roots())
        out.push_back(r.get());
    return out;
}

GameObject* EventSystem::raycast(Vec2 world) const {
    const auto roots = rootsInDrawOrder();
    std::vector<Clip> clips;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (GameObject* hit = hitIn(**it, world, clips)) return hit;
    return nullptr;
}

void EventSystem::processInput() {
    // Handlers may push more input; that waits for the next frame.
    auto batch = std::move(queue_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly before handlers
    // push into it.
    queue_.clear();
    // Each event is guarded separately, so an exception in one does not lose the rest of the
    // batch.
    for (const Queued& q : batch)
        guarded("input", [&] { deliver(q); });
}

void EventSystem::deliver(const Queued& q) {
    if (auto* p = std::get_if<PointerEvent>(&q)) {
        switch (p->phase) {
        case PointerPhase::Down:
            pointerDown(*p);
            break;
        case PointerPhase::Move:
            pointerMove(*p);
            break;
        case PointerPhase::Up:
            pointerUp(*p);
            break;
        }
    } else if (auto* w = std::get_if<WheelEvent>(&q)) {
        wheel(*w);
    } else if (auto* t = std::get_if<TextEvent>(&q)) {
        if (InputField* f = focusedInputField()) f->insertText(t->text);
    } else if (auto* k = std::get_if<EditKey>(&q)) {
        if (InputField* f = focusedInputField()) f->editKey(*k);
    }
}

EventSystem::Pointer* EventSystem::findPointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::pointerDown(const PointerEvent& e) {
    // Keeps at most one record per id. The implied up carries the new position, so it can still
    // click the old control if the new press lands on that control too.
    if (findPointer(e.pointerId)) pointerUp({PointerPhase::Up, e.position, e.pointerId}); // lost its up
    GameObject* hit = raycast(e.position);
    Selectable* press = pressHandler(hit);
    const bool live = press && press->isInteractableNow();

    Pointer p;
    p.id = e.pointerId;
    p.downPosition = e.position;
    // Recorded even when the control is not interactable, so a list can be scrolled by dragging
    // from a disabled button.
    p.dragTarget = Weak<Component>(dragHandler(hit));
    if (live) {
        p.press = Weak<Selectable>(press);
        p.eligibleForClick = true;
    }
    // Stored before any handler runs, so the following moves and up find the record even if
    // selecting throws.
    pointers_.push_back(p);

    // Selecting runs handlers that may destroy or disable the control; the weak reference is
    // tested before the raw pointer is used again.
    Weak<Selectable> keep(press);
    setSelectedGameObject(live ? &press->gameObject() : nullptr);
    if (live && keep && press->isInteractableNow()) press->pointerDown();
}

void EventSystem::pointerMove(const PointerEvent& e) {
    Pointer* p = findPointer(e.pointerId);
    if (!p) return;
    Component* target = p->dragTarget.get();
    if (!target) return;
    if (!p->dragging) {
        const Vec2 d = e.position - p->downPosition;
        // Travel of exactly the threshold already starts a drag: a move of (6, 8) has length 10
        // and passes.
        if (std::hypot(d.x, d.y) < dragThreshold) return;
        p->dragging = true;
        // A drag that leaves a control cancels its click (a list of buttons still scrolls).
        if (Selectable* s = p->press.get(); s && &s->gameObject() != &target->gameObject()) {
            // Reached only when the pressed control sits on another object than the drag target; a
            // control on the same object keeps its press and may still click.
            s->pointerUp();
            p->press.reset();
            p->eligibleForClick = false;
        }
        // The drag begins at the press position, not the current one, so the travel spent reaching
        // the threshold is included in the drag() call below.
        if (auto* sr = dynamic_cast<ScrollRect*>(target))
            sr->beginDrag(p->downPosition);
        else if (auto* sb = dynamic_cast<Scrollbar*>(target); sb && sb->isInteractableNow())
            sb->beginDrag(p->downPosition);
        p = findPointer(e.pointerId); // handlers may have pushed pointers
        if (!p) return;
    }
    if (auto* sr = dynamic_cast<ScrollRect*>(target); sr && sr->isActiveAndEnabled())
        sr->drag(e.position);
    else if (auto* sb = dynamic_cast<Scrollbar*>(target); sb && sb->isInteractableNow())
        sb->drag(e.position);
}

void EventSystem::pointerUp(const PointerEvent& e) {
    Pointer* found = findPointer(e.pointerId);
    if (!found) return;
    // Copied because erasing invalidates the pointer, and erased before the handlers run so that
    // an exception cannot leave a stale record behind.
    const Pointer p = *found;
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == e.pointerId; });

    Selectable* s = p.press.get();
    if (!s) return;
    // Sent even when no click follows, so the control is told that its press ended;
    // interactability is checked afterwards because this call may change it.
    s->pointerUp();
    if (!p.eligibleForClick || !s->isInteractableNow()) return;
    // A click needs the release over the same control that was pressed.
    if (pressHandler(raycast(e.position)) == s) s->pointerClick();
}

void EventSystem::wheel(const WheelEvent& e) {
    if (ScrollRect* sr = wheelHandler(raycast(e.position))) sr->wheel(e.delta);
}

WidgetResult EventSystem::click(GameObject* o) {
    if (!o || o->destroying()) return WidgetResult::failure("missing");
    if (!o->activeInHierarchy()) return WidgetResult::failure("inactive");
    Selectable* control = nullptr;
    // Unlike pressHandler(), this does not skip disabled controls: the nearest one is taken and
    // the interactable check below decides. Scrollbars are passed over, and the search goes on
    // upwards.
    for (GameObject* at = o; at && !control; at = at->parent())
        for (auto& c : at->components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            if (s && !dynamic_cast<Scrollbar*>(s)) {
                control = s;
                break;
            }
        }
    if (!control) return WidgetResult::failure("no clickable widget");
    if (!control->isInteractableNow()) return WidgetResult::failure("not interactable");

    Weak<Selectable> keep(control);
    const bool ok = guarded("click", [&] {
        setSelectedGameObject(&control->gameObject());
        // Selecting may have destroyed or disabled the control, so it is checked again before the
        // press, release and click.
        if (!keep || !keep->isInteractableNow()) return;
        control->pointerDown();
        control->pointerUp();
        control->pointerClick();
    });
    return ok ? WidgetResult::success() : WidgetResult::failure("a click handler raised an exception");
}

WidgetResult EventSystem::type(GameObject* o, std::string_view text) {
    if (!o || o->destroying()) return WidgetResult::failure("missing");
    if (!o->activeInHierarchy()) return WidgetResult::failure("inactive");
    InputField* field = o->getComponentInParent<InputField>();
    if (!field) return WidgetResult::failure("no input field");
    if (!field->isInteractableNow() || field->readOnly) return WidgetResult::failure("not interactable");

    Weak<InputField> keep(field);
    const bool ok = guarded("typing", [&] {
        setSelectedGameObject(&field->gameObject());
        if (!keep) return;
        field->activateInputField();
        field->setText(text);
        // Setting the text can run handlers that destroy the field, so it is checked again before
        // the edit is ended.
        if (keep) field->deactivateInputField();
    });
    return ok ? WidgetResult::success() : WidgetResult::failure("a typing handler raised an exception");
}

} // namespace ludo::engine
