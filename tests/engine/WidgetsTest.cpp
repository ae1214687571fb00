/*
 * Exercises the UI widgets and layout groups through a real Engine, with no drawing. The fixtures
 * build small object trees under one canvas, then drive them by clicks sent through the event
 * system, by direct setters or by typed text. Some effects are expected at once, such as a
 * caption, a tint or a scrollbar handle, while others need engine.frame(), which starts a toggle
 * group and runs the layouts. Expected coordinates are relative to the parent's centre with y
 * pointing up, unless a pivot is moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"

using namespace ludo::engine;

namespace {

struct WidgetsTest : ::testing::Test {
    Engine engine;
    GameObject& canvas = engine.createObject("Canvas");

    // Makes a child placed relative to its parent, with z at 0. The tests that leave the pivot
    // alone count on pos being the centre of the box, so a 100 wide box at x = 0 covers -50 to 50.
    GameObject& box(GameObject& parent, std::string name, Vec2 pos, Vec2 size) {
        GameObject& o = parent.createChild(std::move(name));
        o.transform().localPosition = {pos.x, pos.y, 0};
        o.transform().sizeDelta = size;
        return o;
    }
};

// ---- Toggle groups

struct ToggleGroupTest : WidgetsTest {
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    // Holds the subscriptions for as long as a test uses its toggles. As a member of the derived
    // fixture it is destroyed before engine.
    std::vector<Subscription> subs;

    // Builds three toggles named 2playerToggle to 4playerToggle at x = -200, 0 and 200.
    // initiallyOn is an index from 0 to 2; with -1 no toggle matches, so all begin off.
    void build(bool allowSwitchOff, int initiallyOn) {
        GameObject& g = box(canvas, "Group", {0, 0}, {600, 100});
        group = &g.addComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (int i = 0; i < 3; ++i) {
            GameObject& o = box(g, std::to_string(i + 2) + "playerToggle", {i * 200.0f - 200, 0}, {200, 100});
            GameObject& check = box(o, "Checkmark", {0, 0}, {50, 50});
            Toggle& t = o.addComponent<Toggle>();
            t.setGraphic(&check.addComponent<Image>());
            // Set before the toggle joins the group and before the listener is added, so the
            // starting state leaves nothing in changes.
            t.setIsOnWithoutNotify(i == initiallyOn);
            t.setGroup(group);
            subs.push_back(t.onValueChanged.add(
                [this, &o](bool on) { changes.push_back(o.name() + (on ? " on" : " off")); }));
            toggles.push_back(&t);
        }
        engine.frame(1.0 / 60); // the group starts
    }
    std::vector<bool> states() const {
        std::vector<bool> out;
        for (Toggle* t : toggles)
            out.push_back(t->isOn());
        return out;
    }
};

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOffAndShowsOnlyItsCheckmark) {
    build(false, 0);
    EXPECT_TRUE(engine.eventSystem().click(&toggles[2]->gameObject()));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // The toggle that goes off reports before the one that comes on, so a listener never sees the
    // new choice announced ahead of the old one's end.
    EXPECT_EQ(changes, (std::vector<std::string>{"2playerToggle off", "4playerToggle on"}));
    EXPECT_FALSE(toggles[0]->graphic()->enabled());
    EXPECT_TRUE(toggles[2]->graphic()->enabled());
    EXPECT_EQ(group->firstActiveToggle(), toggles[2]);
}

// Clicks the toggle that is already on, once per setting of allowSwitchOff. A refused click still
// counts as handled, so click() returns true in both cases, but it changes no state and sends no
// event.
TEST_F(ToggleGroupTest, TheOnlyToggleOnTurnsOffOnlyWhenTheGroupAllowsIt) {
    struct Case {
        bool allowSwitchOff;
        std::vector<bool> after;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {false, {false, true, false}, {}},
        {true, {false, false, false}, {"3playerToggle off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowSwitchOff ? "switch-off allowed" : "switch-off refused");
        // The fixture is shared by both cases, and build() appends to these vectors. Without
        // clearing, toggles[1] would still point into the group destroyed at the end of the last
        // case.
        toggles.clear();
        changes.clear();
        subs.clear();
        build(c.allowSwitchOff, 1);
        EXPECT_TRUE(engine.eventSystem().click(&toggles[1]->gameObject()));
        EXPECT_EQ(states(), c.after);
        EXPECT_EQ(changes, c.events);
        group->gameObject().destroy();
        engine.frame(1.0 / 60);
    }
}

TEST_F(ToggleGroupTest, AGroupThatStartsWithNoneOnTurnsItsFirstOn) {
    build(false, -1);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    // An explicit call overrides allowSwitchOff == false, which held back the click in the test
    // above. The states are read before another frame runs.
    group->setAllTogglesOff();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
}

// ---- Input fields

struct InputFieldTest : WidgetsTest {
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    // Wires the field to its two texts and then selects its object, which is what gives it the
    // focus. Without that, insertText() would be ignored.
    void SetUp() override {
        GameObject& o = box(canvas, "Field", {0, 0}, {400, 80});
        field = &o.addComponent<InputField>();
        label = &box(o, "Text", {0, 0}, {400, 80}).addComponent<Text>();
        placeholder = &box(o, "Placeholder", {0, 0}, {400, 80}).addComponent<Text>("Enter name");
        field->setTextComponent(label);
        field->setPlaceholder(placeholder);
        engine.eventSystem().setSelectedGameObject(&o);
    }
};

// Types a whole string into the field and compares the stored text with the shown one, which
// differ only for Password and Pin.
TEST_F(InputFieldTest, TypingIsFilteredByContentTypeAndLimitAndMaskedWherePrivate) {
    struct Case {
        ContentType type;
        int limit;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // A limit of 0 means no limit. Refused characters don't use up the limit: for the Pin, 12ab345
    // drops a and b, takes 1234 and stops before 5. A minus counts only at the front, a second
    // decimal point is dropped, and an e-mail address keeps one @ and no two dots in a row. In the
    // UTF-8 literals, a hex escape swallows any hex digits after it, so a letter from a to f can't
    // directly follow one.
    const Case cases[] = {
        {ContentType::Standard, 5, "hello world", "hello", "hello"},
        {ContentType::Standard, 3, "h\xC3\xA9llo", "h\xC3\xA9l", "h\xC3\xA9l"}, // limits count characters
        {ContentType::Standard, 0, "a\tb\nc", "abc", "abc"},
        {ContentType::IntegerNumber, 0, "-12a3-4", "-1234", "-1234"},
        {ContentType::DecimalNumber, 0, "3.14.15", "3.1415", "3.1415"},
        {ContentType::Alphanumeric, 0, "ab_c 9!", "abc9", "abc9"},
        {ContentType::EmailAddress, 0, "a b@c@d..e", "ab@cd.e", "ab@cd.e"},
        {ContentType::Password, 0, "s3cr et", "s3cr et", "*******"},
        {ContentType::Pin, 4, "12ab345", "1234", "****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setTextWithoutNotify("");
        field->contentType = c.type;
        // Type and limit have to be in place before insertText(), since they filter the characters
        // as they arrive.
        field->setCharacterLimit(c.limit);
        field->insertText(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(label->text, c.shown);
        EXPECT_FALSE(placeholder->enabled());
    }
}

TEST_F(InputFieldTest, EditKeysMoveTheCaretAndDeleteAroundIt) {
    std::vector<std::string> changes, ended;
    auto s1 = field->onValueChanged.add([&](const std::string& t) { changes.push_back(t); });
    auto s2 = field->onEndEdit.add([&](const std::string& t) { ended.push_back(t); });
    ASSERT_TRUE(field->isFocused());
    // Focus alone doesn't hide the placeholder; entered text does.
    EXPECT_TRUE(placeholder->enabled());
    // The caret ends up after the inserted text, at 4, so two steps left put it at 2, between b
    // and c.
    field->insertText("abcd");
    field->editKey(EditKey::Left);
    field->editKey(EditKey::Left);
    field->editKey(EditKey::Backspace); // "acd", caret after "a"
    EXPECT_EQ(field->caretPosition(), 1);
    field->editKey(EditKey::Delete); // "ad"
    field->editKey(EditKey::Home);
    field->editKey(EditKey::Backspace); // nothing before the caret
    field->editKey(EditKey::Delete);    // "d"
    field->editKey(EditKey::End);
    field->editKey(EditKey::Delete); // nothing after the caret
    field->insertText("x");
    // The Backspace at the start and the Delete at the end changed nothing, so they sent no event:
    // there are five entries for the two insertions and three real deletions.
    EXPECT_EQ(changes, (std::vector<std::string>{"abcd", "acd", "ad", "d", "dx"}));
    // Enter ends the edit, reports the final text once and drops the focus.
    field->editKey(EditKey::Enter);
    EXPECT_EQ(ended, std::vector<std::string>{"dx"});
    EXPECT_FALSE(field->isFocused());
    field->insertText("y"); // no longer focused
    EXPECT_EQ(field->text(), "dx");
    field->editKey(EditKey::Home);
    field->editKey(EditKey::Backspace);
    EXPECT_EQ(field->text(), "dx");
}

TEST_F(InputFieldTest, SettingTheTextFiltersItAndNotifiesOnlyOnChange) {
    field->contentType = ContentType::IntegerNumber;
    std::vector<std::string> changes;
    auto sub = field->onValueChanged.add([&](const std::string& t) { changes.push_back(t); });
    // The filter runs before the comparison. 12x3 becomes 123 and is reported, then 123 equals the
    // stored text and stays silent.
    field->setText("12x3");
    field->setText("123");
    field->setTextWithoutNotify("9");
    EXPECT_EQ(changes, std::vector<std::string>{"123"});
    EXPECT_EQ(field->text(), "9");
    EXPECT_EQ(label->text, "9");
    field->setText("");
    EXPECT_TRUE(placeholder->enabled());
}

// ---- Buttons and drop-downs

TEST_F(WidgetsTest, ButtonTintsItsGraphicForTheNonPressableState) {
    GameObject& o = box(canvas, "Tab", {0, 0}, {200, 100});
    Image& img = o.addComponent<Image>();
    img.color = Color::rgba8(10, 20, 30);
    // The button finds the Image on its own object, with no call to link the two, so the Image is
    // added first.
    Button& b = o.addComponent<Button>();
    EXPECT_EQ(img.drawColor(), img.color);
    b.setInteractable(false);
    const Color d = b.colors().disabledColor;
    // The tint multiplies the image's colour channel by channel. It shows in drawColor() at once,
    // without a frame.
    EXPECT_EQ(img.drawColor(), (Color{img.color.r * d.r, img.color.g * d.g, img.color.b * d.b, d.a}));
    ColorBlock keep = b.colors();
    keep.disabledColor = Color::white(); // a chosen tab keeps its own colours
    // Setting new colours while the button is disabled tints it again straight away. White
    // multiplies by 1, so the image's own colour comes through.
    b.setColors(keep);
    EXPECT_EQ(img.drawColor(), img.color);
    EXPECT_EQ(img.color, Color::rgba8(10, 20, 30)); // the authored colour is never touched
}

TEST_F(WidgetsTest, DropdownShowsItsChoiceAndATapStepsToTheNext) {
    GameObject& o = box(canvas, "Bank", {0, 0}, {400, 80});
    Dropdown& d = o.addComponent<Dropdown>();
    Text& caption = box(o, "Label", {0, 0}, {400, 80}).addComponent<Text>();
    d.setCaptionText(&caption);
    d.setOptions({"Select bank", "Alpha", "Beta"});
    std::vector<int> seen;
    auto sub = d.onValueChanged.add([&](int v) { seen.push_back(v); });
    EXPECT_EQ(caption.text, "Select bank");
    // Three options give the indexes 0 to 2, so 7 becomes 2.
    d.setValue(7); // clamped
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(caption.text, "Beta");
    // A tap on the last option wraps round to the first, from 2 to 0, and is reported like any
    // other change.
    EXPECT_TRUE(engine.eventSystem().click(&o));
    EXPECT_EQ(d.value(), 0);
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    d.clearOptions();
    EXPECT_EQ(caption.text, "");
}

// ---- Scroll views and scrollbars

TEST_F(WidgetsTest, NormalizedPositionMovesTheContentAndTheLinkedScrollbarFollows) {
    GameObject& view = box(canvas, "Scroll", {0, 0}, {400, 400});
    ScrollRect& scroll = view.addComponent<ScrollRect>();
    // With its pivot at the top edge and y = 200, the content starts flush with the top of the 400
    // high view, whose upper edge is at 200.
    GameObject& content = box(view, "Content", {0, 200}, {400, 1000});
    content.transform().pivot = {0.5f, 1.0f};
    scroll.setContent(&content);
    GameObject& barObject = box(canvas, "Scrollbar", {220, 0}, {20, 400});
    Scrollbar& bar = barObject.addComponent<Scrollbar>();
    bar.setDirection(ScrollbarDirection::BottomToTop);
    scroll.setVerticalScrollbar(&bar);
    // Linking the bar sets it at once. A value of 1 is the top, and the size is the visible share,
    // 400 / 1000 = 0.4.
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    EXPECT_FLOAT_EQ(bar.size(), 0.4f);

    // The content can travel 1000 - 400 = 600, so the bottom is at 200 + 600 = 800 and the
    // half-way point at 500. Position 3 is clamped to 1, which is back at 200.
    scroll.setVerticalNormalizedPosition(0); // the bottom
    EXPECT_FLOAT_EQ(content.transform().localPosition.y, 800);
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);

    bar.setValue(0.5f); // the bar moves the content
    EXPECT_FLOAT_EQ(content.transform().localPosition.y, 500);
    scroll.setVerticalNormalizedPosition(3); // clamped
    EXPECT_FLOAT_EQ(content.transform().localPosition.y, 200);
}

TEST_F(WidgetsTest, AGrowingListIsLaidOutBeforeItsScrollViewMeasuresIt) {
    GameObject& view = box(canvas, "Scroll", {0, 0}, {400, 400});
    ScrollRect& scroll = view.addComponent<ScrollRect>();
    GameObject& content = box(view, "Container", {0, 200}, {400, 0});
    content.transform().pivot = {0.5f, 1.0f};
    content.addComponent<VerticalLayoutGroup>();
    content.addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    scroll.setContent(&content);
    Scrollbar& bar = box(canvas, "Bar", {220, 0}, {20, 400}).addComponent<Scrollbar>();
    bar.setDirection(ScrollbarDirection::BottomToTop);
    scroll.setVerticalScrollbar(&bar);
    // The content has no height yet, so all of it fits and the handle fills the bar.
    EXPECT_FLOAT_EQ(bar.size(), 1.0f);
    // The rows all start at the same place; the layout in the next frame spreads them out.
    for (int i = 0; i < 10; ++i)
        box(content, "Row" + std::to_string(i), {0, 0}, {400, 100});
    // Within this one frame the rows must be stacked, the fitter must grow the content to 10 * 100
    // = 1000, and only then may the scroll view measure it. Measured earlier, the bar would keep
    // its old size.
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(content.transform().sizeDelta.y, 1000);
    EXPECT_FLOAT_EQ(bar.size(), 0.4f);
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    scroll.setVerticalNormalizedPosition(0); // the newest row at the bottom of the view
    // The content's top is now at 800 and the centre of the last row lies 950 below it, which
    // gives -150. The row covers -200 to -100, so it ends exactly at the view's lower edge.
    EXPECT_FLOAT_EQ(content.child(9)->transform().position().y, -150);
}

TEST_F(WidgetsTest, ScrollbarHandleCoversItsSizeAtItsValue) {
    GameObject& barObject = box(canvas, "Bar", {0, 0}, {500, 20});
    Scrollbar& bar = barObject.addComponent<Scrollbar>();
    GameObject& handle = box(barObject, "Handle", {0, 0}, {10, 20});
    bar.setHandleRect(&handle);
    bar.setSize(0.2f); // 100 wide, travels 400
    struct Case {
        ScrollbarDirection dir;
        float value;
        float x;
    };
    // The handle's centre moves between -200 and 200. A value of 0.25 gives -200 + 0.25 * 400 =
    // -100, and RightToLeft mirrors that to 100.
    const Case cases[] = {
        {ScrollbarDirection::LeftToRight, 0, -200},
        {ScrollbarDirection::LeftToRight, 1, 200},
        {ScrollbarDirection::LeftToRight, 0.25f, -100},
        {ScrollbarDirection::RightToLeft, 0.25f, 100},
    };
    for (const Case& c : cases) {
        bar.setDirection(c.dir);
        bar.setValueWithoutNotify(c.value);
        EXPECT_FLOAT_EQ(handle.transform().sizeDelta.x, 100);
        EXPECT_FLOAT_EQ(handle.transform().localPosition.x, c.x) << c.value;
    }
}

// ---- Layout

TEST_F(WidgetsTest, VerticalLayoutStacksActiveChildrenByAlignmentWithPaddingAndSpacing) {
    // x1 and y1 are the expected centre of A, x2 and y2 that of B.
    struct Case {
        TextAnchor align;
        float x1, y1, x2, y2;
    };
    // Container 400x600 centred at 0; padding 10; spacing 5; children 100x50 and 200x80.
    const Case cases[] = {
        {TextAnchor::UpperLeft, -140, 265, -90, 195},
        {TextAnchor::UpperCenter, 0, 265, 0, 195},
        {TextAnchor::MiddleRight, 140, 42.5f, 90, -27.5f},
        {TextAnchor::LowerCenter, 0, -180, 0, -250},
    };
    GameObject& list = box(canvas, "List", {0, 0}, {400, 600});
    auto& layout = list.addComponent<VerticalLayoutGroup>();
    layout.padding = {10, 10, 10, 10};
    layout.spacing = 5;
    GameObject& a = box(list, "A", {0, 0}, {100, 50});
    // An inactive child takes neither room nor spacing. If it counted, its height of 500 would
    // push B far down.
    box(list, "Gone", {0, 0}, {100, 500}).setActive(false);
    GameObject& b = box(list, "B", {0, 0}, {200, 80});
    // UpperLeft: the inner edges are x = -190 and y = 290, so A is at -190 + 50 = -140 and 290 -
    // 25 = 265, and B at 265 - 25 - 5 - 40 = 195. MiddleRight centres the stack of 50 + 5 + 80 =
    // 135, so its top is at 67.5 and A at 42.5.
    for (const Case& c : cases) {
        layout.childAlignment = c.align;
        engine.frame(1.0 / 60);
        EXPECT_FLOAT_EQ(a.transform().localPosition.x, c.x1);
        EXPECT_FLOAT_EQ(a.transform().localPosition.y, c.y1);
        EXPECT_FLOAT_EQ(b.transform().localPosition.x, c.x2);
        EXPECT_FLOAT_EQ(b.transform().localPosition.y, c.y2);
    }
}

TEST_F(WidgetsTest, HorizontalLayoutExpandsAndControlsChildSizesWhenAsked) {
    GameObject& row = box(canvas, "Row", {0, 0}, {600, 100});
    auto& layout = row.addComponent<HorizontalLayoutGroup>();
    layout.childForceExpandWidth = true;
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childForceExpandHeight = true;
    GameObject& a = box(row, "A", {0, 0}, {100, 40});
    GameObject& b = box(row, "B", {0, 0}, {200, 40});
    // Runs the layout directly, so no frame is needed before the checks.
    LayoutGroup::rebuildTree(row);
    // 300 left over, 150 more each.
    EXPECT_FLOAT_EQ(a.transform().sizeDelta.x, 250);
    EXPECT_FLOAT_EQ(b.transform().sizeDelta.x, 350);
    EXPECT_FLOAT_EQ(a.transform().sizeDelta.y, 100);
    // The row's left edge is at -300. A's slot ends at -50 and B's begins there, so the centres
    // are -300 + 125 = -175 and -50 + 175 = 125.
    EXPECT_FLOAT_EQ(a.transform().localPosition.x, -175);
    EXPECT_FLOAT_EQ(b.transform().localPosition.x, 125);

    layout.childControlWidth = false; // slots still expand, children keep their width
    // The first rebuild wrote 250 and 350 into the children, so their own widths have to be put
    // back before the next one.
    a.transform().sizeDelta.x = 100;
    b.transform().sizeDelta.x = 200;
    LayoutGroup::rebuildTree(row);
    EXPECT_FLOAT_EQ(a.transform().sizeDelta.x, 100);
    EXPECT_FLOAT_EQ(a.transform().localPosition.x, -250); // left-aligned in its 250 slot
    // B's slot still begins at -50, and half of its 200 width puts the centre at 50.
    EXPECT_FLOAT_EQ(b.transform().localPosition.x, 50);
}

TEST_F(WidgetsTest, ContentSizeFitterGrowsANestedListBeforeItsParentPlacesIt) {
    GameObject& outer = box(canvas, "Outer", {0, 0}, {400, 1000});
    outer.addComponent<VerticalLayoutGroup>();
    GameObject& header = box(outer, "Header", {0, 0}, {400, 100});
    GameObject& inner = box(outer, "Inner", {0, 0}, {400, 10});
    auto& innerLayout = inner.addComponent<VerticalLayoutGroup>();
    innerLayout.spacing = 10;
    inner.addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    GameObject& r1 = box(inner, "R1", {0, 0}, {400, 50});
    box(inner, "R2", {0, 0}, {400, 50});
    box(outer, "Footer", {0, 0}, {400, 20});
    // The inner list must reach its fitted height, 50 + 10 + 50 = 110, before the outer one places
    // anything. From the top at 500, Header is centred at 450, Inner at 400 - 55 = 345 and Footer
    // at 290 - 10 = 280. With the old height of 10, Footer would land at 380.
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(inner.transform().sizeDelta.y, 110);
    EXPECT_FLOAT_EQ(header.transform().localPosition.y, 450);
    EXPECT_FLOAT_EQ(inner.transform().localPosition.y, 345);
    EXPECT_FLOAT_EQ(outer.child(2)->transform().localPosition.y, 280);
    // Measured from the inner list's own centre: its top is at 55, less half of the row's 50.
    EXPECT_FLOAT_EQ(r1.transform().localPosition.y, 30);

    innerLayout.setEnabled(false); // a disabled layout leaves its children alone
    // Any value other than 30 will do, as a layout that still ran would move the row back there.
    r1.transform().localPosition.y = 7;
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(r1.transform().localPosition.y, 7);
}

TEST_F(WidgetsTest, ImageFillIsClampedAndNativeSizeFollowsTheSprite) {
    GameObject& o = box(canvas, "Ring", {0, 0}, {10, 10});
    Image& img = o.addComponent<Image>();
    // The f suffixes matter: the pairs in the braced list must all have one type for the loop to
    // deduce it.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, std::pair{-1.0f, 0.0f}, std::pair{3.0f, 1.0f}}) {
        img.setFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), out);
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->width = 64;
    sprite->height = 32;
    img.sprite = sprite;
    // Copies the sprite's width and height over the 10x10 box, so the sprite has to be set first.
    img.setNativeSize();
    EXPECT_EQ(o.transform().sizeDelta, (Vec2{64, 32}));
}

} // namespace
