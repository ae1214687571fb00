// Large vector pictures are rasterised in bands on several threads; the joined picture must be the
// one SDL_image draws whole, for the game's real art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "frontend/sdl/SvgRaster.hpp"

using namespace ludo::frontend;

namespace {

const std::filesystem::path kSprites = std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / "sprites";

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Difference {
    int worst = 256;     ///< largest difference of a channel; 256 when the sizes differ
    double offShare = 1; ///< share of pixels with a channel more than 2 off
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return {};
    Difference d{0, 0};
    long off = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int m = 0;
            for (int k = 0; k < 4; ++k)
                m = std::max(m, std::abs(int(ra[4 * x + k]) - int(rb[4 * x + k])));
            d.worst = std::max(d.worst, m);
            off += m > 2;
        }
    }
    d.offShare = static_cast<double>(off) / (static_cast<double>(a->w) * a->h);
    return d;
}

TEST(SvgRasterTest, BandedPicturesMatchTheWholeRasterisation) {
    struct Case {
        const char* sprite;
        int w, h, bands;
    };
    // Window sizes the game meets: the default, a large one, an odd one whose rows do not divide.
    for (const Case& c : {Case{"Ui/splash.svg", 540, 960, 4}, Case{"Ui/splash.svg", 1080, 1920, 3},
                          Case{"Ui/splash.svg", 433, 770, 4}, Case{"Board/board.svg", 540, 540, 4},
                          Case{"Board/board.svg", 301, 301, 2}}) {
        SCOPED_TRACE(std::string(c.sprite) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string doc = read(kSprites / c.sprite);
        ASSERT_FALSE(doc.empty());
        ASSERT_TRUE(bandableFrame(doc).has_value());
        SDL_Surface* whole = rasteriseSvg(doc, c.w, c.h, 1);
        SDL_Surface* banded = rasteriseSvg(doc, c.w, c.h, c.bands);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(banded, nullptr);
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        SDL_Surface* direct = IMG_LoadSizedSVG_RW(rw, c.w, c.h);
        SDL_RWclose(rw);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(compare(whole, direct).worst, 0);
        // Band edges fall on pixel rows. What may differ is where the rasteriser's fixed-point
        // stepping puts long slanted edges, which it starts again at each band's top: a few levels
        // on the anti-aliased pixels of the faint rays. A band a row off moves every sharp edge.
        const Difference d = compare(banded, direct);
        EXPECT_LE(d.worst, 16);
        EXPECT_LT(d.offShare, 0.02);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(banded);
        SDL_FreeSurface(direct);
    }
}

TEST(SvgRasterTest, DocumentsTiedToTheViewportAreNotBanded) {
    const char* head = R"(<svg xmlns="http://www.w3.org/2000/svg" )";
    struct Case {
        std::string doc;
        bool bandable;
    };
    for (
        const Case& c : {
            Case{std::string(head) +
                     R"(width="100" height="200" viewBox="0 0 50 100"><rect width="50" height="100"/></svg>)",
                 true},
            Case{std::string(head) + R"(width="100px" height="200px"><rect width="50" height="100"/></svg>)",
                 true},
            Case{std::string(head) + R"(width="100%" height="200"><rect/></svg>)", false},
            Case{std::string(head) + R"(width="100" height="200"><rect width="50%" height="10"/></svg>)",
                 false},
            Case{
                std::string(head) +
                    R"(width="100" height="200"><radialGradient id="g" gradientUnits="userSpaceOnUse" cx="50"/></svg>)",
                false},
            Case{std::string(head) + R"(width="100" height="200" preserveAspectRatio="none"><rect/></svg>)",
                 false},
            Case{std::string(head) + R"(width="100" height="200" viewBox="0 0 100 100"><rect/></svg>)",
                 false},
            Case{R"(<p>not a picture</p>)", false},
        }) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(bandableFrame(c.doc).has_value(), c.bandable);
    }
    // A document that cannot be banded is still drawn, whole.
    const std::string tied =
        std::string(head) +
        R"(width="400" height="800"><rect x="0" y="0" width="100%" height="400" fill="#ff0000"/></svg>)";
    SDL_Surface* s = rasteriseSvg(tied, 400, 800, 4);
    SDL_RWops* rw = SDL_RWFromConstMem(tied.data(), static_cast<int>(tied.size()));
    SDL_Surface* direct = IMG_LoadSizedSVG_RW(rw, 400, 800);
    SDL_RWclose(rw);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(compare(s, direct).worst, 0);
    SDL_FreeSurface(s);
    SDL_FreeSurface(direct);
    EXPECT_EQ(rasteriseSvg("<p>not a picture</p>", 100, 100), nullptr);
}

} // namespace
