/*
 * Feeds pointer, wheel, text and key input into the engine's EventSystem and checks which control
 * reacts, what is selected and what is focused. Input is queued by the push calls and takes effect
 * when the engine runs a frame, whereas click and type act at once and return a result that
 * carries an error text. Controls are boxes under one canvas, with positions relative to the
 * parent; buttons append their name to a shared list of clicks. Two derived fixtures add a scroll
 * view and an input field. Later siblings lie on top of earlier ones, so the order of creation is
 * part of each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"

using namespace ludo::engine;

namespace {

struct EventSystemTest : ::testing::Test {
    Engine engine;
    // Made through engine, as is the reference below it, so engine must stay declared first.
    GameObject& canvas = engine.createObject("Canvas");
    EventSystem& events = engine.eventSystem();
    std::vector<std::string> clicks;

    // Makes a child with a rectangle and nothing else. It has no graphic, so a test adds an Image
    // where a tap should be able to land.
    GameObject& box(GameObject& parent, const char* name, Vec2 pos, Vec2 size = {200, 100}) {
        GameObject& o = parent.createChild(name);
        o.transform().localPosition = {pos.x, pos.y, 0};
        o.transform().sizeDelta = size;
        return o;
    }
    Button& button(GameObject& parent, const char* name, Vec2 pos, Vec2 size = {200, 100}) {
        GameObject& o = box(parent, name, pos, size);
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        // The subscription is stored to last as long as the fixture. The lambda copies only the
        // pointer to the name, so callers pass string literals, which outlive the button.
        subs.push_back(b.onClick.add([this, name] { clicks.push_back(name); }));
        return b;
    }
    // Press and release are queued together and handled in one frame, which must be enough for a
    // click.
    void tap(Vec2 at) {
        events.pushPointer({PointerPhase::Down, at, 0});
        events.pushPointer({PointerPhase::Up, at, 0});
        engine.frame(1.0 / 60);
    }
    // The path needs at least one point: the first is the press, each later one a move, and the
    // last is also where the release happens.
    void dragPath(std::vector<Vec2> path) {
        events.pushPointer({PointerPhase::Down, path.front(), 0});
        for (std::size_t i = 1; i < path.size(); ++i)
            events.pushPointer({PointerPhase::Move, path[i], 0});
        events.pushPointer({PointerPhase::Up, path.back(), 0});
        engine.frame(1.0 / 60);
    }
    std::vector<Subscription> subs;
};

// Each case builds its own full-size layer, so that no control left from the case before can take
// the tap.
TEST_F(EventSystemTest, TapGoesToTheTopmostControlAndABlockingImageSwallowsIt) {
    struct Case {
        const char* label;
        bool blocker;
        bool blockerCatchesHits;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"later sibling wins", false, false, {"Front"}},
        {"blocking image on top", true, true, {}},
        {"image that lets hits through", true, false, {"Front"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject& layer = box(canvas, "Layer", {0, 0}, {1080, 1920});
        button(layer, "Back", {0, 0});
        button(layer, "Front", {50, 0});
        if (c.blocker) {
            GameObject& veil = box(layer, "Veil", {0, 0}, {1080, 1920});
            veil.addComponent<Image>().raycastTarget = c.blockerCatchesHits;
        }
        clicks.clear();
        // Back spans x from -100 to 100 and Front from -50 to 150, so x 20 lies in both and only
        // the stacking order decides.
        tap({20, 10}); // inside both buttons
        EXPECT_EQ(clicks, c.expected);
        layer.destroy();
        // Destruction waits for the end of a frame; without this one the old layer would still be
        // there when the next case begins.
        engine.frame(1.0 / 60);
    }
}

TEST_F(EventSystemTest, HitOnAControlsChildReachesTheControlAndOnlyActiveObjectsAreHit) {
    Button& back = button(canvas, "Back", {0, 0});
    Button& b = button(canvas, "Play", {0, 0});
    // The icon lies on top of the button and has an image of its own, so the tap lands on the icon
    // and has to be passed up to its parent.
    GameObject& icon = box(b.gameObject(), "Icon", {0, 0}, {50, 50});
    icon.addComponent<Image>();
    tap({0, 0});
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    EXPECT_EQ(events.currentSelectedGameObject(), &b.gameObject());

    // Back has the same rectangle as Play and was covered by it; with Play inactive the same tap
    // falls through to Back.
    b.gameObject().setActive(false);
    tap({0, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play", "Back"}));
    EXPECT_EQ(events.currentSelectedGameObject(), &back.gameObject());
}

TEST_F(EventSystemTest, APanelScaledToNothingCatchesNoTap) {
    button(canvas, "Under", {0, 0});
    Button& popup = button(canvas, "Popup", {0, 0});
    popup.gameObject().transform().setLocalScale(0); // about to pop in
    // This tap misses both boxes at full size and must click nothing. The next one is inside both
    // rectangles at full size, but Popup has no area yet, so Under gets it.
    tap({300, 400});
    tap({0, 0});
    EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
    popup.gameObject().transform().setLocalScale(1);
    tap({0, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Under", "Popup"}));
}

TEST_F(EventSystemTest, NonInteractableControlSwallowsThePressAndClearsTheSelection) {
    button(canvas, "Under", {0, 0});
    Button& top = button(canvas, "Top", {0, 0});
    tap({0, 0});
    ASSERT_EQ(events.currentSelectedGameObject(), &top.gameObject());
    // The control stays in the way although it cannot be used: Under is not clicked, and the
    // earlier selection is dropped rather than kept.
    top.setInteractable(false);
    tap({0, 0});
    EXPECT_EQ(clicks, std::vector<std::string>{"Top"});
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(top.pressed());
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedControlIsNoClickButKeepsTheSelection) {
    Button& a = button(canvas, "A", {0, 0});
    button(canvas, "B", {0, 300});
    events.pushPointer({PointerPhase::Down, {0, 0}, 0});
    // Press and release get a frame each here, so that the pressed state can be observed between
    // them.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(a.pressed());
    // The release lands inside B, which spans y from 250 to 350. B gets no click either, since the
    // press was not on it.
    events.pushPointer({PointerPhase::Up, {0, 300}, 0});
    engine.frame(1.0 / 60);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a.pressed());
    EXPECT_EQ(events.currentSelectedGameObject(), &a.gameObject());

    tap({400, 800}); // empty canvas
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, TapFlipsAToggle) {
    GameObject& o = box(canvas, "Sound", {0, 0});
    o.addComponent<Image>();
    Toggle& t = o.addComponent<Toggle>();
    std::vector<bool> seen;
    auto sub = t.onValueChanged.add([&](bool on) { seen.push_back(on); });
    tap({0, 0});
    tap({0, 0});
    // The toggle starts off, so the first tap reports true and the second false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// A vertical scroll view of 400 by 400 around the origin, with content 1000 high. The content can
// travel 1000 - 400 = 600, so its y runs from 200 at the top to 800 at the bottom.
struct EventSystemScrollTest : EventSystemTest {
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
    void SetUp() override {
        GameObject& view = box(canvas, "Scroll", {0, 0}, {400, 400});
        view.addComponent<Image>();
        scroll = &view.addComponent<ScrollRect>();
        scroll->horizontal = false;
        content = &box(view, "Content", {0, 200}, {400, 1000});
        content->transform().pivot = {0.5f, 1.0f}; // top edge at the viewport's top
        scroll->setContent(content);
    }
};

TEST_F(EventSystemScrollTest, DragMovesTheContentClampedAndCancelsTheClickOfTheButtonUnderIt) {
    // Row positions count from the content's top edge at y 200, so this row covers y 100 to 200
    // and the press at 150 is on it.
    button(*content, "Row", {0, -50}, {400, 100});
    dragPath({{0, 150}, {0, 160}, {0, 250}, {0, 450}}); // up by 300
    EXPECT_FLOAT_EQ(content->transform().localPosition.y, 500);
    // The normalized position is 1 at the top and 0 at the bottom; 300 of the 600 units gives 0.5.
    // The whole path counts, including its first short move.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4);
    EXPECT_TRUE(clicks.empty());

    // Unclamped, this would put the content at 500 + 1000 = 1500.
    dragPath({{0, 0}, {0, 1000}}); // far past the end
    EXPECT_FLOAT_EQ(content->transform().localPosition.y, 800);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4);

    dragPath({{0, 0}, {0, -5000}});
    EXPECT_FLOAT_EQ(content->transform().localPosition.y, 200);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4);
}

TEST_F(EventSystemScrollTest, SmallMovesStayATapAndHorizontalDragIsIgnoredWhenOnlyVertical) {
    button(*content, "Row", {0, -50}, {400, 100});
    // The pointer wanders 4 units each way and comes back, which is too little to become a drag,
    // so the button keeps its click.
    dragPath({{0, 150}, {4, 154}, {0, 150}});
    EXPECT_EQ(clicks, std::vector<std::string>{"Row"});
    dragPath({{0, 0}, {150, 0}});
    // The content stays put on both axes: sideways movement is switched off in the fixture, and
    // the drag has no vertical part.
    EXPECT_FLOAT_EQ(content->transform().localPosition.x, 0);
    EXPECT_FLOAT_EQ(content->transform().localPosition.y, 200);
}

TEST_F(EventSystemScrollTest, WheelScrollsTheScrollViewUnderThePointerClamped) {
    scroll->scrollSensitivity = 100;
    struct Step {
        Vec2 at;
        float delta;
        float expectedY;
    };
    // The steps build on each other, with a delta of 1 worth 100 units. From 200 they go to 400,
    // then to -100 clamped to 200, then to 1200 clamped to 800. The last pointer is beyond the
    // view's right edge at 200, otherwise y would drop to 500.
    const Step steps[] = {
        {{0, 0}, 2, 400},    // up two steps
        {{0, 0}, -5, 200},   // back past the top: clamped
        {{0, 0}, 10, 800},   // past the bottom: clamped
        {{450, 0}, -3, 800}, // outside the scroll view: nothing
    };
    for (const Step& s : steps) {
        events.pushWheel({s.at, s.delta});
        engine.frame(1.0 / 60);
        EXPECT_FLOAT_EQ(content->transform().localPosition.y, s.expectedY) << "delta " << s.delta;
    }
}

TEST_F(EventSystemScrollTest, ContentOutsideTheViewportIsNotHit) {
    // The row's centre is at 200 - 700 = -500 in world space, well under the viewport's lower edge
    // at -200. The button Below occupies the same place, so it shows whether the clipped row still
    // catches the tap.
    button(*content, "Hidden", {0, -700}, {400, 100}); // below the viewport until scrolled
    button(canvas, "Below", {0, -500}, {400, 100}).gameObject().setAsFirstSibling(); // under the scroll view
    tap({0, -500});
    EXPECT_EQ(clicks, std::vector<std::string>{"Below"});
    scroll->setVerticalNormalizedPosition(0); // content moves up 600: the row sits at y 100
    tap({0, 100});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below", "Hidden"}));
}

struct EventSystemFieldTest : EventSystemTest {
    InputField* field = nullptr;
    std::vector<std::string> ended;
    void SetUp() override {
        GameObject& o = box(canvas, "Name", {0, 0});
        o.addComponent<Image>();
        field = &o.addComponent<InputField>();
        // Collects the text of each finished edit, so tests can check both that an edit ended and
        // how often.
        subs.push_back(field->onEndEdit.add([this](const std::string& t) { ended.push_back(t); }));
    }
};

// One frame handles the whole queue in order: the first text finds no focus and is lost, the tap
// focuses the field, "ab" loses its last letter to Backspace, and "c" makes it "ac".
TEST_F(EventSystemFieldTest, TextAndKeysGoToTheFocusedFieldInTheOrderTheyCame) {
    events.pushText({"ignored"}); // nothing focused yet
    events.pushPointer({PointerPhase::Down, {0, 0}, 0});
    events.pushPointer({PointerPhase::Up, {0, 0}, 0});
    events.pushText({"ab"});
    events.pushEditKey(EditKey::Backspace);
    events.pushText({"c"});
    engine.frame(1.0 / 60);
    EXPECT_EQ(field->text(), "ac");
    EXPECT_EQ(events.focusedInputField(), field);
    EXPECT_EQ(field->caretPosition(), 2);

    tap({400, 800}); // elsewhere: the edit ends
    EXPECT_EQ(ended, std::vector<std::string>{"ac"});
    EXPECT_EQ(events.focusedInputField(), nullptr);
    // The field still exists and holds text, but without focus it receives none of this.
    events.pushText({"x"});
    engine.frame(1.0 / 60);
    EXPECT_EQ(field->text(), "ac");
}

TEST_F(EventSystemFieldTest, TypeSetsTheTextAsTypingWouldThenEndsTheEdit) {
    field->contentType = ContentType::IntegerNumber;
    field->setCharacterLimit(4);
    std::vector<std::string> changes;
    auto sub = field->onValueChanged.add([&](const std::string& t) { changes.push_back(t); });
    ASSERT_TRUE(events.type(&field->gameObject(), "12a345"));
    // The letter is dropped because the field takes whole numbers, leaving 12345, and the limit of
    // 4 characters cuts that to 1234.
    EXPECT_EQ(field->text(), "1234");
    // One change is reported for the whole text, not one for each character.
    EXPECT_EQ(changes, std::vector<std::string>{"1234"});
    EXPECT_EQ(ended, std::vector<std::string>{"1234"});
    EXPECT_FALSE(field->isFocused());
    // Ending the edit removes the focus but leaves the field selected.
    EXPECT_EQ(events.currentSelectedGameObject(), &field->gameObject());
}

TEST_F(EventSystemFieldTest, TypeAndClickReportWhyNothingHappened) {
    GameObject& hiddenParent = box(canvas, "Hidden", {0, 0});
    Button& hidden = button(hiddenParent, "HiddenButton", {0, 0});
    // Only the parent is switched off, so the button counts as inactive through its ancestor.
    hiddenParent.setActive(false);
    GameObject& plain = box(canvas, "Plain", {0, 0});
    plain.addComponent<Image>();
    Button& off = button(canvas, "Off", {0, 0});
    off.setInteractable(false);
    Button& disabled = button(canvas, "Disabled", {0, 0});
    disabled.setEnabled(false);

    struct Case {
        GameObject* target;
        const char* clickError;
        const char* typeError;
    };
    // The first reason that applies is reported: an inactive button gives "inactive" even to type,
    // before the lack of an input field matters. A disabled button gives the same click error as
    // one that is not interactable.
    const Case cases[] = {
        {nullptr, "missing", "missing"},
        {&hidden.gameObject(), "inactive", "inactive"},
        {&plain, "no clickable widget", "no input field"},
        {&off.gameObject(), "not interactable", "no input field"},
        {&disabled.gameObject(), "not interactable", "no input field"},
    };
    for (const Case& c : cases) {
        const auto clicked = events.click(c.target);
        EXPECT_FALSE(clicked.ok);
        EXPECT_EQ(clicked.error, c.clickError);
        const auto typed = events.type(c.target, "x");
        EXPECT_FALSE(typed.ok);
        EXPECT_EQ(typed.error, c.typeError);
    }
    field->setInteractable(false);
    EXPECT_EQ(events.type(&field->gameObject(), "x").error, "not interactable");
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(field->text(), "");
}

TEST_F(EventSystemTest, ClickDoesWhatATapDoes) {
    Button& b = button(canvas, "Play", {0, 0});
    GameObject& label = box(b.gameObject(), "Label", {0, 0});
    label.addComponent<Text>("Play");
    GameObject* selectedInHandler = nullptr;
    // Added after the fixture's own handler. It captures the selection during the click, which
    // shows that the button is selected before its handlers run.
    auto sub = b.onClick.add([&] { selectedInHandler = events.currentSelectedGameObject(); });

    EXPECT_TRUE(events.click(&label)); // a tap on the label reaches its button
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    EXPECT_EQ(selectedInHandler, &b.gameObject());
    EXPECT_FALSE(b.pressed());

    GameObject& o = box(canvas, "Music", {0, 0});
    // This toggle has no image, so a pointer would have nothing to hit, yet click works on it
    // directly.
    Toggle& t = o.addComponent<Toggle>();
    EXPECT_TRUE(events.click(&o));
    EXPECT_TRUE(t.isOn());
    EXPECT_EQ(events.currentSelectedGameObject(), &o);
}

TEST_F(EventSystemTest, AThrowingHandlerIsReportedAndLaterInputStillArrives) {
    Button& bad = button(canvas, "Bad", {0, 0});
    // The fixture's handler was added first, so "Bad" is recorded before this one throws.
    auto sub = bad.onClick.add([] { throw std::runtime_error("boom"); });
    button(canvas, "Good", {0, 300});
    EXPECT_FALSE(events.click(&bad.gameObject()).ok);
    events.pushPointer({PointerPhase::Down, {0, 0}, 0});
    events.pushPointer({PointerPhase::Up, {0, 0}, 0});
    events.pushPointer({PointerPhase::Down, {0, 300}, 0});
    events.pushPointer({PointerPhase::Up, {0, 300}, 0});
    // Both taps share one frame. The exception from the first must not discard the rest of the
    // queue, or Good would be missing.
    engine.frame(1.0 / 60);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Bad", "Bad", "Good"}));
}

} // namespace
