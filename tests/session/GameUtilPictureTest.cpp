// GameUtil's screen helpers on a live hub: the signed-in player's picture (downloaded from a real
// HTTPS server, or a built-in avatar) and clearing a list container.
#include "session/GameUtil.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/core/GameObject.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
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

// A PNG chunk: length, type, data and the CRC zlib computes over type and data.
std::string pngChunk(const char* type, const std::string& data) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((data.size() >> shift) & 0xff));
    const std::string body = std::string(type, 4) + data;
    out += body;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((crc >> shift) & 0xff));
    return out;
}

// A grey PNG whose header says width x height and whose compressed data unpacks to `rawBytes` zero
// bytes (height rows of one filter byte and width pixels, for an honest picture). Zeros compress
// about a thousand to one, so a huge picture stays a small download; the data is deflated as it is
// made, never held whole.
std::string greyPng(std::uint32_t width, std::uint32_t height, std::size_t rawBytes) {
    std::string ihdr;
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>((v >> shift) & 0xff));
    ihdr += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace

    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<unsigned char> zeros(1 << 16, 0), out(1 << 16);
    std::string idat;
    std::size_t left = rawBytes;
    int rc = Z_OK;
    do {
        const std::size_t n = std::min(left, zeros.size());
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (left > 0);
    EXPECT_EQ(rc, Z_STREAM_END);
    deflateEnd(&z);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", "");
}

// A real 16x16 JPEG whose frame header is rewritten to claim width x height; the decoder fills the
// entropy data it lacks with zeros, so it would build the whole claimed picture.
std::string jpegClaiming(int width, int height) {
    const auto jpeg =
        ludo::engine::ImageDecoder::encodeJpeg({16, 16, 4, std::vector<std::uint8_t>(1024, 0x40)});
    std::string out(jpeg->begin(), jpeg->end());
    const auto sof = out.find("\xff\xc0");
    EXPECT_NE(sof, std::string::npos);
    out[sof + 5] = static_cast<char>(height >> 8), out[sof + 6] = static_cast<char>(height & 0xff);
    out[sof + 7] = static_cast<char>(width >> 8), out[sof + 8] = static_cast<char>(width & 0xff);
    return out;
}

// The process's peak resident memory, which the kernel lets a process reset to what it holds now.
struct PeakMemory {
    static std::optional<long> field(const char* name) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::string(name).size()));
        return std::nullopt;
    }
    /// Starts a measurement; false when this system cannot reset the peak.
    bool start() {
        std::ofstream("/proc/self/clear_refs") << "5";
        const auto rss = field("VmRSS:"), peak = field("VmHWM:");
        if (!rss || !peak || *peak > *rss + 1024) return false; // not reset
        startKiB = *rss;
        return true;
    }
    long growthMiB() const { return (field("VmHWM:").value_or(0) - startKiB) / 1024; }
    long startKiB = 0;
};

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

// Pictures from the network are at most 2048 on a side, and a picture is refused from what its
// header and data claim, before the decoder takes the memory the claim would need.
TEST_F(GameUtilPictureTest, HostilePicturesAreRefusedWithoutTheMemoryTheyClaim) {
    startProgram();
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
    };
    const Case hostile[] = {
        // A genuine picture: 8192x8192 of grey in 66 KB, 256 MiB once decoded to RGBA.
        {"8192x8192 PNG", greyPng(8192, 8192, std::size_t{8192} * 8193), "image/png"},
        {"JPEG claiming 8192x8192", jpegClaiming(8192, 8192), "image/jpeg"},
        // A 16x16 header over data that unpacks to 128 MiB.
        {"16x16 PNG unpacking to 128 MiB", greyPng(16, 16, std::size_t{128} << 20), "image/png"},
    };
    // A first download sets up what every later one shares (the TLS library, its certificate store),
    // so the measurements below see the pictures alone.
    https().route("GET", "/upload/image/small.png",
                  [png = pngOf(4, 4)](const RecordedRequest&) { return Reply(200, png, "image/png"); });
    LudoGame::Application::user.emplace();
    LudoGame::Application::user->image = https().baseUrl() + "upload/image/small.png";
    bool warmedUp = false;
    GameUtil::loadProfile("", nullptr, [&](SpritePtr s) { warmedUp = s != nullptr; });
    ASSERT_TRUE(runUntil([&] { return warmedUp; }));

    int n = 0;
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.name);
        const std::string path = "/upload/image/hostile-" + std::to_string(n++);
        https().route("GET", path, [bytes = c.bytes, type = std::string(c.type)](const RecordedRequest&) {
            return Reply(200, bytes, type);
        });
        LudoGame::Application::user.emplace();
        LudoGame::Application::user->image = https().baseUrl() + path.substr(1);
        PeakMemory peak;
        const bool measured = peak.start();
        bool called = false;
        SpritePtr handed;
        GameUtil::loadProfile("", nullptr, [&](SpritePtr s) {
            called = true;
            handed = std::move(s);
        });
        ASSERT_TRUE(runUntil([&] { return called; }));
        EXPECT_TRUE(handed == nullptr) << handed->width << "x" << handed->height << " decoded";
        // Refused before decoding: the download itself is well under 1 MiB.
        if (measured) {
            EXPECT_LT(peak.growthMiB(), 48) << "the decoder took the memory the picture claims";
        }
    }

    // The largest picture the screens take still shows.
    https().route("GET", "/upload/image/largest.png",
                  [png = greyPng(2048, 2048, std::size_t{2048} * 2049)](const RecordedRequest&) {
                      return Reply(200, png, "image/png");
                  });
    LudoGame::Application::user->image = https().baseUrl() + "upload/image/largest.png";
    SpritePtr handed;
    bool called = false;
    GameUtil::loadProfile("", nullptr, [&](SpritePtr s) {
        called = true;
        handed = std::move(s);
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->width, 2048);
    EXPECT_EQ(handed->height, 2048);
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
