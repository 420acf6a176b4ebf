// Every character the build's message texts use has a glyph of its own.
#include <gtest/gtest.h>

#include "gfx/font.h"
#include "lang/lang.h"

namespace {

// A glyph counts as blank when all eight of its rows are 0.
bool blank(uint8_t code) {
    for (int r = 0; r < 8; ++r)
        if (glyphs[code][r]) return false;
    return true;
}

TEST(FontCoverage, EveryMessageCharacterHasAGlyph) {
    int languages = 0;
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        const char* const* table = build_parameters.language_tables[language];
        // A language may have no table in this build; the count below makes the test fail if none
        // had one.
        if (!table) continue;
        ++languages;
        for (int m = 0; m < MESSAGE_COUNT; ++m) {
            ASSERT_NE(table[m], nullptr) << "language " << language << " message " << m;
            for (const char* p = table[m]; *p; ++p) {
                // Where char is signed, a code such as 82h would otherwise be a negative index
                // into the glyphs.
                uint8_t code = static_cast<uint8_t>(*p);
                if (code == ' ') continue;
                EXPECT_FALSE(blank(code)) << "language " << language << " message " << m << " uses blank code "
                                          << std::hex << int(code);
            }
        }
    }
    EXPECT_GT(languages, 0);
    EXPECT_FALSE(blank(0xFB)) << "the check mark of the chosen size";
}

}  // namespace
