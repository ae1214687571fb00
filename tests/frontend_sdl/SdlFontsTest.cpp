// The window's fonts: texts in Devanagari, Gujarati and Gurmukhi get a face that has their glyphs
// (the installed Lohit faces), whatever face they ask for, and HarfBuzz shapes each run of them:
// a conjunct comes out narrower than its letters side by side.
#include <string>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "frontend/sdl/SdlFonts.hpp"

namespace {

using ludo::frontend::SdlFonts;
using Script = SdlFonts::Script;

class SdlFontsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override {
        fonts_.reset();
        TTF_Quit();
    }
    std::unique_ptr<SdlFonts> fonts_ = std::make_unique<SdlFonts>();
};

TEST_F(SdlFontsTest, EachIndianScriptIsDrawnWithAFaceThatHasIt) {
    struct Case {
        const char* text;
        Script script;
        const char* faceFile;
    };
    const Case cases[] = {
        {"Play Online", Script::Latin, "DejaVuSans"},
        {"4 खिलाड़ी", Script::Devanagari, "Lohit-Devanagari"},
        {"મિત્રો સાથે રમો", Script::Gujarati, "Lohit-Gujarati"},
        {"ਦੋਸਤਾਂ ਨਾਲ ਖੇਡੋ", Script::Gurmukhi, "Lohit-Gurmukhi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SdlFonts::scriptOf(c.text), c.script);
        // Asked in the default face, or in another script's face, the text still gets its own.
        for (const std::string family : {"", "Lohit Devanagari"}) {
            TTF_Font* font = fonts_->forText(c.text, family, 40, false);
            ASSERT_NE(font, nullptr);
            const std::string face = TTF_FontFaceFamilyName(font) ? TTF_FontFaceFamilyName(font) : "";
            if (c.script != Script::Latin) {
                EXPECT_NE(face.find(SdlFonts::familyFor(c.script)), std::string::npos) << face;
            }
            int w = 0, h = 0;
            EXPECT_EQ(TTF_SizeUTF8(font, c.text, &w, &h), 0);
            EXPECT_GT(w, 0);
        }
        EXPECT_NE(fonts_->fileFor(SdlFonts::familyFor(c.script), false, SdlFonts::languageFor(c.script))
                      .find(c.faceFile),
                  std::string::npos);
    }
    EXPECT_EQ(SdlFonts::scriptOf("\xff\xfe broken"), Script::Latin);
}

TEST_F(SdlFontsTest, ConjunctsAreShapedNotLaidSideBySide) {
    // क्ष joined is one glyph; without shaping it is क, a visible virama, then ष: wider than क and ष.
    TTF_Font* font = fonts_->forText("क्ष", "", 60, false);
    ASSERT_NE(font, nullptr);
    int joined = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, "क्ष", &joined, &h), 0);
    int ka = 0, ssa = 0;
    TTF_SizeUTF8(font, "क", &ka, &h);
    TTF_SizeUTF8(font, "ष", &ssa, &h);
    const int apart = ka + ssa;
    EXPECT_LT(joined, apart) << "joined " << joined << " apart " << apart;
}

} // namespace
