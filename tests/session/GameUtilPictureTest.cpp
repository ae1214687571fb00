// GameUtil's screen helpers on a live hub: the signed-in player's picture (downloaded from a real
// HTTPS server, or a built-in avatar) and clearing a list container.
#include "session/GameUtil.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Resources.hpp"
#include "session/HubFixture.hpp"

namespace {

using ludo::engine::GameObject;
using ludo::engine::Image;
using ludo::engine::SpritePtr;
using ludo::session::GameUtil;
using ludo::testsupport::HubFixture;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;

std::string pngOf(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 7);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

class GameUtilPictureTest : public HubFixture {
protected:
    Image& makeImage() {
        GameObject& o = engine_->createObject("Avatar");
        return o.addComponent<Image>();
    }
};

TEST_F(GameUtilPictureTest, AnAddressIsDownloadedShownAndHandedOn) {
    startProgram();
    https().route("GET", "/upload/image/p-77.png",
                  [png = pngOf(12, 9)](const RecordedRequest&) { return Reply(200, png, "image/png"); });
    LudoGame::Application::user.emplace();
    LudoGame::Application::user->image = https().baseUrl() + "upload/image/p-77.png";
    Image& image = makeImage();

    SpritePtr handed;
    bool called = false;
    GameUtil::loadProfile("ignored", &image, [&](SpritePtr s) {
        called = true;
        handed = std::move(s);
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->width, 12);
    EXPECT_EQ(handed->height, 9);
    EXPECT_EQ(image.sprite, handed);
    EXPECT_FALSE(requestsTo("/upload/image/p-77.png").empty());
}

TEST_F(GameUtilPictureTest, ANameShowsTheBuiltInAvatarAtOnceAndCallsNothing) {
    startProgram();
    auto avatar = std::make_shared<ludo::engine::Sprite>();
    avatar->name = "Avtar/avatar3";
    ludo::engine::Resources::instance().registerSprite("Avtar/avatar3", avatar);
    LudoGame::Application::user.emplace();
    LudoGame::Application::user->image = "avatar3";
    Image& image = makeImage();

    bool called = false;
    GameUtil::loadProfile("", &image, [&](SpritePtr) { called = true; });
    EXPECT_EQ(image.sprite, avatar) << "shown at once";
    runFrames(10);
    EXPECT_FALSE(called);
    ludo::engine::Resources::instance().registerSprite("Avtar/avatar3", nullptr);
}

TEST_F(GameUtilPictureTest, ClearDestroysEveryChildAndReturnsTheContainer) {
    startProgram();
    GameObject& list = engine_->createObject("List");
    for (const char* name : {"a", "b", "c"})
        list.createChild(name);
    ludo::engine::Transform& back = GameUtil::Clear(list.transform());
    EXPECT_EQ(&back, &list.transform());
    frame();
    EXPECT_EQ(list.childCount(), 0u);
}

} // namespace
