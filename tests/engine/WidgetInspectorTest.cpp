/*
 * Checks the JSON that WidgetInspector gives for single widgets and for a tree of objects. Each
 * test builds a few objects under a fresh canvas, sets up their components and compares the
 * result, either as a whole or key by key. Nothing here runs a frame, so the inspector has to
 * report changes as soon as they are made.
 */
#include <gtest/gtest.h>

#include <memory>

#include <boost/json.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/WidgetInspector.hpp"

using namespace ludo::engine;
namespace json = boost::json;

namespace {

struct WidgetInspectorTest : ::testing::Test {
    Engine engine;
    // Made from engine, so engine has to stay declared above it.
    GameObject& canvas = engine.createObject("Canvas");
};

TEST_F(WidgetInspectorTest, DescribesAButtonWithItsPictureColourAndPlace) {
    canvas.transform().localPosition = {100, 50, 0};
    GameObject& o = canvas.createChild("Play");
    o.transform().localPosition = {10, -20, 0};
    o.transform().localScale = {1.5f, 0.5f, 1};
    Image& img = o.addComponent<Image>();
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "Avtar/default-user";
    img.sprite = sprite;
    img.color = Color::rgba8(100, 240, 100, 128);
    img.setFillAmount(0.25f);
    o.addComponent<Button>().setInteractable(false);

    // The position adds the canvas's to the child's: 100 + 10 = 110 and 50 - 20 = 30. Boost.JSON
    // ignores key order when it compares objects, but an extra or absent key fails, and a double
    // does not equal an integer, so 110.0 can't be written as 110.
    const json::object expected = {
        {"name", "Play"},
        {"active", true},
        {"activeInHierarchy", true},
        {"position", {{"x", 110.0}, {"y", 30.0}}},
        {"scale", {{"x", 1.5}, {"y", 0.5}}},
        {"sprite", "Avtar/default-user"},
        {"fill", 0.25},
        {"color", {{"r", 100}, {"g", 240}, {"b", 100}, {"a", 128}}},
        {"enabled", true},
        {"interactable", false},
    };
    EXPECT_EQ(WidgetInspector::describe(o), expected) << json::serialize(WidgetInspector::describe(o));
}

TEST_F(WidgetInspectorTest, DescribesTextsTogglesAndFieldsByWhatTheyHold) {
    GameObject& label = canvas.createChild("Label");
    label.addComponent<Text>("Hello");
    GameObject& music = canvas.createChild("Music");
    music.addComponent<Image>(); // no sprite
    music.addComponent<Toggle>().setIsOn(true);
    GameObject& pass = canvas.createChild("Password");
    auto& field = pass.addComponent<InputField>();
    field.contentType = ContentType::Password;
    field.setText("hunter2");
    // Switching off the parent leaves the label's own flag true and changes only
    // activeInHierarchy.
    canvas.setActive(false);

    const auto l = WidgetInspector::describe(label);
    EXPECT_EQ(l.at("text"), "Hello");
    EXPECT_EQ(l.at("active"), true);
    EXPECT_EQ(l.at("activeInHierarchy"), false);
    // A key is left out when the object lacks the component for it, whereas an Image without a
    // sprite still gives the key, as null.
    EXPECT_FALSE(l.contains("sprite"));
    EXPECT_FALSE(l.contains("isOn"));

    const auto m = WidgetInspector::describe(music);
    EXPECT_TRUE(m.at("sprite").is_null());
    EXPECT_EQ(m.at("isOn"), true);
    EXPECT_EQ(m.at("interactable"), true);
    EXPECT_FALSE(m.contains("text"));

    EXPECT_EQ(WidgetInspector::describe(pass).at("text"), "hunter2"); // the value, not the mask
}

TEST_F(WidgetInspectorTest, TreeListsNamesActivityAndChildrenInOrder) {
    GameObject& panel = canvas.createChild("Panel");
    panel.createChild("Close").setActive(false);
    canvas.createChild("Footer");
    const json::value expected = json::parse(R"({"name":"Canvas","active":true,"children":[
        {"name":"Panel","active":true,"children":[{"name":"Close","active":false,"children":[]}]},
        {"name":"Footer","active":true,"children":[]}]})");
    EXPECT_EQ(json::value(WidgetInspector::tree(canvas)), expected);
    const json::array roots = WidgetInspector::roots();
    // Calling back() on an empty array is undefined, so the test must stop here on failure.
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back().at("name"), "Canvas");
}

} // namespace
