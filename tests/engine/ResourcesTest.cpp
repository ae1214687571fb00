/*
 * Checks the picture codecs and the lookup of sprites by name. Bytes come from the encoder under
 * test, from ImageMagick run in a shell, or from arrays written out here, and go through
 * ImageDecoder to RGBA pixels that are compared with known ones. Refused input gives null or
 * nullopt and one log line, so the loops over bad input clear the collected lines before each
 * case. The lookup tests write files below sprites in the fixture's folder, then ask a Resources
 * object rooted there, which puts registered sprites before files and remembers what it loaded or
 * failed to load.
 */
#include "engine/resources/Resources.hpp"
#include "engine/resources/ImageDecoder.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "support/FolderAndLogTest.hpp"

namespace ludo::engine {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Adds byte-level file helpers and a way to run ImageMagick. Tests that need the tool skip
// themselves when it is absent, while the rest build their pictures with somePng or the JPEG
// encoder.
class ResourcesTest : public testsupport::FolderAndLogTest {
protected:
    ResourcesTest() : FolderAndLogTest("ludo-resources") {}
    static bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }
    static int run(const std::string& command) { return std::system(command.c_str()); }
    static Bytes readAll(const fs::path& p) { return FolderAndLogTest::readAll<Bytes>(p); }
    static void writeAll(const fs::path& p, const Bytes& bytes) {
        // Sprite paths have folders of their own. The stream is a temporary that closes at the end
        // of its statement, so the bytes can be read back as soon as this returns.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A small RGBA picture encoded by our own encoder, for the resource lookups.
    static Bytes somePng(int w, int h) {
        Bytes rgba(static_cast<std::size_t>(w * h * 4), 0x7f);
        // value() throws if the encoder refuses, which fails the calling test at once instead of
        // passing on empty bytes.
        return ImageDecoder::encodePng({w, h, 4, rgba}).value();
    }
};

TEST_F(ResourcesTest, DecodesAPngMadeByImageMagickPixelForPixel) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const auto file = dir_ / "four.png";
    // +append joins two pixels side by side and -append stacks the two rows, for red and green
    // over blue and a half-transparent dark colour. PNG32 forces an alpha channel in the file.
    ASSERT_EQ(
        run("convert \\( xc:'#ff0000' xc:'#00ff00' +append \\) \\( xc:'#0000ff' xc:'#0a141e80' +append \\) "
            "-append PNG32:" +
            quoted(file)),
        0);
    const auto sprite = ImageDecoder::decode(readAll(file), "four");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "four");
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->height, 2);
    // Rows run from the top, pixels from the left. The last pixel keeps 0x0a, 0x14, 0x1e beside
    // its alpha of 0x80; colours multiplied by alpha would read about half that.
    const Bytes expected{0xff, 0, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0, 0xff, 0xff, 0x0a, 0x14, 0x1e, 0x80};
    EXPECT_EQ(sprite->rgba, expected);
}

TEST_F(ResourcesTest, DecodesAJpegMadeByImageMagick) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const auto file = dir_ / "flat.jpg";
    ASSERT_EQ(run("convert -size 16x8 xc:'#3366cc' -quality 100 JPEG:" + quoted(file)), 0);
    const auto sprite = ImageDecoder::decodeFile(file);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->height, 8);
    ASSERT_EQ(sprite->rgba.size(), 16u * 8u * 4u);
    // JPEG has no alpha, so the fourth byte must be filled in as opaque. The loss allowed is 3 per
    // byte, and i % 4 picks the channel.
    const int want[4] = {0x33, 0x66, 0xcc, 0xff};
    for (std::size_t i = 0; i < sprite->rgba.size(); ++i)
        ASSERT_NEAR(sprite->rgba[i], want[i % 4], 3) << "byte " << i;
}

// Our PNG encoder checked by a decoder we did not write: ImageMagick reads back the same bytes.
TEST_F(ResourcesTest, EncodedPngReadsBackInImageMagick) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    struct Case {
        const char* name;
        int channels;
        int stride; // 0: packed
        const char* rawFormat;
    };
    // In the padded case a row uses 3 * 3 = 9 of its 12 bytes, leaving three that the encoder has
    // to step over.
    for (const Case c : {Case{"rgba packed", 4, 0, "RGBA"}, Case{"rgb with padded rows", 3, 12, "RGB"},
                         Case{"grey", 1, 0, "GRAY"}}) {
        SCOPED_TRACE(c.name);
        constexpr int w = 3, h = 2;
        const int row = w * c.channels;
        const int stride = c.stride ? c.stride : row;
        Bytes data(static_cast<std::size_t>(stride * h), 0xee); // padding bytes must not leak in
        Bytes packed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < row; ++x) {
                // Two bytes of a picture are never equal, as 5 times a whole number cannot make
                // 17, so a swapped row or channel shows. The largest is 17 + 55 + 1 = 73, well
                // away from the 0xee of the padding.
                const auto v = static_cast<std::uint8_t>(17 * y + 5 * x + 1);
                data[static_cast<std::size_t>(y * stride + x)] = v;
                packed.push_back(v);
            }
        // c.stride goes in as it is, so the packed cases hand over 0 and the encoder has to work
        // out the row length itself.
        const auto png = ImageDecoder::encodePng({w, h, c.channels, data, c.stride});
        ASSERT_TRUE(png.has_value());
        const auto file = dir_ / "ours.png";
        const auto raw = dir_ / "ours.raw";
        writeAll(file, *png);
        ASSERT_EQ(run("convert " + quoted(file) + " -depth 8 " + c.rawFormat + ":" + quoted(raw)), 0);
        EXPECT_EQ(readAll(raw), packed);
    }
}

TEST_F(ResourcesTest, EncodedJpegIsAJpegThatDecodesClose) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    Sprite flat;
    flat.width = 24;
    flat.height = 10;
    for (int i = 0; i < flat.width * flat.height; ++i)
        flat.rgba.insert(flat.rgba.end(), {200, 40, 90, 255});
    const auto jpeg = ImageDecoder::encodeJpeg(ImageDecoder::pixelsOf(flat), 100);
    ASSERT_TRUE(jpeg.has_value());
    const auto file = dir_ / "ours.jpg";
    writeAll(file, *jpeg);
    const auto info = dir_ / "info.txt";
    // The format has no newline at its end, so the text can be compared whole. An outside tool
    // names the type and size here, before our decoder reads the same bytes.
    ASSERT_EQ(run("identify -format '%m %w %h' " + quoted(file) + " > " + quoted(info)), 0);
    const auto text = readAll(info);
    EXPECT_EQ(std::string(text.begin(), text.end()), "JPEG 24 10");
    const auto back = ImageDecoder::decode(*jpeg);
    ASSERT_NE(back, nullptr);
    for (std::size_t i = 0; i < back->rgba.size(); ++i)
        ASSERT_NEAR(back->rgba[i], flat.rgba[i], 4) << i;
}

TEST_F(ResourcesTest, BadPictureBytesGiveNoneAndOneLogLine) {
    const auto good = somePng(4, 4);
    // A PNG header that claims 10000x10000: within the library's bound, beyond ours.
    Bytes huge(good.begin(), good.begin() + 33);
    // The 33 bytes kept are the signature and the whole header chunk. Width sits at 16 to 19 and
    // height at 20 to 23, high byte first: 0x2710 is 10000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x27, huge[19] = 0x10;
    huge[20] = 0, huge[21] = 0, huge[22] = 0x27, huge[23] = 0x10;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated png", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"png signature only", Bytes(good.begin(), good.begin() + 8)},
        {"jpeg start only", {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10}},
        {"huge dimensions", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLines();
        EXPECT_EQ(ImageDecoder::decode(c.bytes, "bad"), nullptr);
        EXPECT_EQ(lines().size(), 1u);
    }
}

// An empty IDAT chunk is valid PNG; it once made the decoder copy nothing to a buffer it had not made.
TEST_F(ResourcesTest, APngWithAnEmptyImageDataChunkDecodesAsWithout) {
    const Bytes png = somePng(4, 3);
    const auto plain = ImageDecoder::decode(png, "plain");
    ASSERT_NE(plain, nullptr);
    // The encoder writes the header chunk right after the signature; the empty chunk goes after it.
    const std::size_t afterHeader = 8 + 8 + 13 + 4;
    Bytes withEmpty(png.begin(), png.begin() + static_cast<long>(afterHeader));
    const Bytes emptyChunk = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    withEmpty.insert(withEmpty.end(), emptyChunk.begin(), emptyChunk.end());
    withEmpty.insert(withEmpty.end(), png.begin() + static_cast<long>(afterHeader), png.end());
    const auto decoded = ImageDecoder::decode(withEmpty, "with empty chunk");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 4);
    EXPECT_EQ(decoded->height, 3);
    EXPECT_EQ(decoded->rgba, plain->rgba);
}

// Two JPEGs the fuzzer found: Huffman counts that add up past 256, and a second frame whose scan uses
// tables the file never defined. Either once made the decoder write or read outside its tables.
TEST_F(ResourcesTest, JpegsWithBrokenHuffmanTablesAreRefusedWithoutHarm) {
    const Bytes countOverflow = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00,
                                 0x08, 0x03, 0x60, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
                                 0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x6c, 0xa7, 0x62, 0x00};
    const Bytes undefinedTable = {
        0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x2a, 0x01, 0x00,
        0x28, 0x28, 0x28, 0x28, 0x28, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x22,
        0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0xff, 0xc4, 0x00, 0x17,
        0x11, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x04, 0x27, 0x52, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f,
        0x00, 0xbd, 0x17, 0xd1, 0x80, 0x21, 0x36, 0x5b, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08,
        0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, 0x27, 0x52, 0xff, 0xda, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xff,
        0xc4, 0x00, 0x17, 0x10, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x07, 0xff, 0xc4, 0x00, 0x17, 0x11, 0x00, 0x03, 0xfd, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x04, 0x27, 0x52, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00,
        0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0xbd, 0x17, 0xd1, 0x80, 0x21, 0x31, 0x5b, 0xd0, 0x49, 0x5b,
        0x27, 0xff, 0xd9};
    for (const Bytes* bytes : {&countOverflow, &undefinedTable}) {
        clearLines();
        EXPECT_EQ(ImageDecoder::decode(*bytes, "hostile"), nullptr);
        EXPECT_EQ(lines().size(), 1u);
    }
}

// A real 16x16 JPEG whose frame header is rewritten to claim width x height: a few hundred bytes that
// the decoder would expand into the claimed picture (the entropy data it lacks reads as zeros).
Bytes jpegClaiming(int width, int height) {
    Bytes jpeg = ImageDecoder::encodeJpeg({16, 16, 4, Bytes(16 * 16 * 4, 0x40)}, 50).value();
    // Starts after the two-byte start marker; the bound keeps i + 8, the last byte written, inside
    // the array.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xff || jpeg[i + 1] != 0xc0) continue; // start of a baseline frame
        // After the marker come two bytes of length and one of precision, so height is at 5 and 6
        // and width at 7 and 8, high byte first. A width of 2049 is 0x0801 and is written as 08,
        // 01.
        jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(height);
        jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(width);
        return jpeg;
    }
    // ASSERT macros return without a value and would not compile here; this one records the
    // failure and lets the function go on.
    ADD_FAILURE() << "the encoder wrote no baseline frame header";
    return {};
}

TEST_F(ResourcesTest, PicturesFromOutsideStopAt2048ASideWhileTheDevicesOwnFilesGoFurther) {
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height; // of the decoded picture, when it is decoded at all
        bool fromOutside;  // whether a picture from the network is decoded
    };
    // 2048 is still accepted and 2049 is not; the 3000 tall picture, one pixel wide, shows that
    // height is held to the limit too. In the JPEG the size is merely claimed, so it is the header
    // that counts and not the data present.
    const Case cases[] = {
        {"2048 wide", somePng(2048, 2), 2048, 2, true},
        {"2049 wide", somePng(2049, 2), 2049, 2, false},
        {"3000 tall", somePng(1, 3000), 1, 3000, false},
        {"16x16 JPEG that claims 2049x16", jpegClaiming(2049, 16), 2049, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLines();
        // Without a third argument decode applies the smaller limit for outside pictures; the
        // photo call below passes maxSide to lift it.
        const auto outside = ImageDecoder::decode(c.bytes, "avatar");
        if (c.fromOutside) {
            ASSERT_NE(outside, nullptr);
            EXPECT_EQ(outside->width, c.width);
            EXPECT_TRUE(lines().empty());
        } else {
            EXPECT_EQ(outside, nullptr);
            // ASSERT, because the next line reads the first entry, which an empty list would not
            // have.
            ASSERT_EQ(lines().size(), 1u);
            EXPECT_NE(lines()[0].find("2048"), std::string::npos) << lines()[0];
        }
        // The device's own files (assets, the player's photos) keep the larger bound.
        const auto file = dir_ / "own.picture";
        writeAll(file, c.bytes);
        const auto own = ImageDecoder::decodeFile(file);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->width, c.width);
        EXPECT_EQ(own->height, c.height);
        const auto photo = ImageDecoder::decode(c.bytes, "photo", ImageDecoder::maxSide);
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->rgba, own->rgba);
    }
    // The claim of a whole 8192x8192 picture is refused from its header, before 256 MiB are taken.
    clearLines();
    EXPECT_EQ(ImageDecoder::decode(jpegClaiming(8192, 8192), "avatar"), nullptr);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(ResourcesTest, EncodersRefuseBadDescriptionsWithOneLogLine) {
    // Sixteen bytes are exactly a 2x2 RGBA picture, so each case below breaks one rule: 4x4 would
    // need 64 bytes, and a stride of 4 is less than the 8 of a row.
    const Bytes four(16, 1);
    struct Case {
        const char* name;
        ImageDecoder::Pixels pixels;
        int quality;
    };
    const Case cases[] = {
        {"no width", {0, 2, 4, four}, 90},      {"five channels", {1, 1, 5, four}, 90},
        {"too few bytes", {4, 4, 4, four}, 90}, {"stride shorter than a row", {2, 2, 4, four, 4}, 90},
        {"quality zero", {2, 2, 4, four}, 0},   {"quality above 100", {2, 2, 4, four}, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLines();
        EXPECT_EQ(ImageDecoder::encodeJpeg(c.pixels, c.quality), std::nullopt);
        EXPECT_EQ(lines().size(), 1u);
        // Quality plays no part in a PNG, so the two cases that are wrong only in quality would be
        // encoded and are left out.
        if (c.quality >= 1 && c.quality <= 100) {
            clearLines();
            EXPECT_EQ(ImageDecoder::encodePng(c.pixels), std::nullopt);
            EXPECT_EQ(lines().size(), 1u);
        }
    }
}

TEST_F(ResourcesTest, FindsSpriteFilesUnderTheAssetsRootAndCachesThem) {
    writeAll(dir_ / "sprites/Avtar/default-user.png", somePng(5, 3));
    writeAll(dir_ / "sprites/Emoji/3.jpg", ImageDecoder::encodeJpeg({2, 2, 4, Bytes(16, 9)}).value());
    writeAll(dir_ / "sprites/Emoji/named.png.png", somePng(1, 1));
    Resources resources(dir_);

    const auto avatar = resources.sprite("Avtar/default-user");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->name, "Avtar/default-user");
    EXPECT_EQ(avatar->width, 5);
    EXPECT_EQ(avatar->height, 3);
    EXPECT_EQ(resources.sprite("Avtar/default-user"), avatar); // the same object, not a second load
    EXPECT_NE(resources.sprite("Emoji/3"), nullptr);
    EXPECT_NE(resources.sprite("Avtar/default-user.png"), nullptr);
    // The file on disk is named.png.png, so an extension is tried after the name even when it
    // already ends in one. The line above shows the name may also carry the file's own extension.
    EXPECT_NE(resources.sprite("Emoji/named.png"), nullptr);
    EXPECT_TRUE(lines().empty());

    // A file replaced on disk is read again only after the cache is cleared.
    writeAll(dir_ / "sprites/Avtar/default-user.png", somePng(7, 7));
    EXPECT_EQ(resources.sprite("Avtar/default-user")->width, 5);
    resources.clearCache();
    EXPECT_EQ(resources.sprite("Avtar/default-user")->width, 7);
}

TEST_F(ResourcesTest, VectorArtIsASpriteNamingItsFile) {
    fs::create_directories(dir_ / "sprites/Icons");
    std::ofstream(dir_ / "sprites/Icons/star.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    Resources resources(dir_);
    const auto star = resources.sprite("Icons/star");
    ASSERT_NE(star, nullptr);
    // Vector art is not turned into pixels at load; the sprite carries the path of its file in
    // place of rgba.
    EXPECT_TRUE(star->rgba.empty());
    EXPECT_EQ(fs::path(star->file), dir_ / "sprites/Icons/star.svg");
    EXPECT_EQ(star->name, "Icons/star");
    EXPECT_EQ(star->width, 0) << "no size given, none read";
}

TEST_F(ResourcesTest, VectorArtTakesItsNaturalSizeFromTheRootElement) {
    fs::create_directories(dir_ / "sprites/Board");
    // The size has to come from the svg element: a reader that stopped at the declaration before
    // it, or took the 10 by 10 of the rect inside it, would get this wrong.
    std::ofstream(dir_ / "sprites/Board/board.svg")
        << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1080\" height=\"720\" "
           "viewBox=\"0 0 1080 720\"><rect width=\"10\" height=\"10\"/></svg>";
    Resources resources(dir_);
    const auto board = resources.sprite("Board/board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->width, 1080);
    EXPECT_EQ(board->height, 720);
}

TEST_F(ResourcesTest, MissingOrBadSpritesAreNoneWithOneLogLineEach) {
    writeAll(dir_ / "sprites/Broken.png", Bytes{'n', 'o', 'p', 'e'});
    // A real picture one level above sprites, so the two paths that climb to it with .. are
    // refused for their form and not because nothing is there.
    writeAll(dir_ / "outside.png", somePng(2, 2));
    Resources resources(dir_ / "."); // a root spelled with a dot still works
    for (const char* path : {"Avtar/nobody", "Broken", "../outside", "Avtar/../../outside", "/etc/hostname",
                             "", "Avtar\\x", "Avtar//x", "Avtar/"}) {
        SCOPED_TRACE(path);
        clearLines();
        EXPECT_EQ(resources.sprite(path), nullptr);
        EXPECT_EQ(resources.sprite(path), nullptr); // asked again: remembered, not logged again
        EXPECT_EQ(lines().size(), 1u);
    }
}

TEST_F(ResourcesTest, RegisteredSpritesComeFirst) {
    writeAll(dir_ / "sprites/Avtar/default-user.png", somePng(5, 3));
    Resources resources(dir_);
    auto made = std::make_shared<Sprite>();
    made->name = "generated";
    made->width = 1;
    made->height = 1;
    made->rgba = {1, 2, 3, 4};
    resources.registerSprite("Avtar/default-user", made);
    resources.registerSprite("Emoji/made", made);
    EXPECT_EQ(resources.sprite("Avtar/default-user"), made);
    EXPECT_EQ(resources.sprite("Emoji/made"), made);
    resources.clearCache(); // registrations outlive the cache
    EXPECT_EQ(resources.sprite("Emoji/made"), made);
    // Registering null takes the entry away, so the file underneath, 5 wide, is found again.
    resources.registerSprite("Avtar/default-user", nullptr);
    const auto file = resources.sprite("Avtar/default-user");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->width, 5);

    // Moving the root forgets files of the old one.
    resources.setRoot(dir_ / "elsewhere");
    clearLines();
    // The new root has no such file, and a 5 wide sprite left in the cache would show here. The
    // registration checked last is tied to no root and stays.
    EXPECT_EQ(resources.sprite("Avtar/default-user"), nullptr);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(resources.sprite("Emoji/made"), made);
}

TEST_F(ResourcesTest, ProcessWideResourcesFollowTheirRoot) {
    writeAll(dir_ / "sprites/Emoji/1.png", somePng(2, 2));
    auto& shared = Resources::instance();
    // The shared object outlives this test, so its root is put back at the end; otherwise later
    // tests in the process would look in this test's folder.
    const auto oldRoot = shared.root();
    shared.setRoot(dir_);
    EXPECT_NE(Resources::instance().sprite("Emoji/1"), nullptr);
    shared.setRoot(oldRoot);
}

} // namespace
} // namespace ludo::engine
