// Text in the 8x8 font, the inverse caret cell and number formatting.
#include <cstring>
#include <string>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

bool glyph_bit(uint8_t ch, int row, int col) { return glyphs[ch][row] & (0x80 >> col); }

// The expected colour of (px, py) after `text` was drawn at (x, y) over the
// stripes: glyph pixels in `colour`; with a solid background every other
// pixel of the bytes from x/8 to the last glyph's last pixel in it.
uint8_t expected_text_pixel(const char* text, int x, int y, uint8_t colour, uint8_t background, int px, int py) {
    int n = static_cast<int>(std::strlen(text));
    if (py >= y && py < y + 8) {
        int cell = px - x;
        if (cell >= 0 && cell < 8 * n && glyph_bit(static_cast<uint8_t>(text[cell / 8]), py - y, cell % 8)) return colour;
        int first_byte = x / 8 * 8, end_byte = ((x + 8 * n - 1) / 8 + 1) * 8;
        if (background != 255 && px >= first_byte && px < end_byte) return background;
    }
    return stripe_colour(px);
}

TEST_F(GfxTest, DrawTextPlacesGlyphsAndItsSolidBackgroundInWholeBytes) {
    struct Case {
        const char* text;
        int16_t x;
        uint8_t background;
    };
    const Case cases[] = {
        {"AB", 16, 255},
        {"AB", 16, 9},
        {"AB", 19, 255},
        {"AB", 19, 9},
        {"\x82t\x82", 101, 12},
        {"W", 7, 255},
        {"Wg", 631 - 8, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" at x " << c.x << " background " << int(c.background));
        open_display();
        stripe_page();
        draw_text(c.text, c.x, 40, 0xFFFF, 15, c.background);
        int wrong = 0;
        for (int y = 30; y < 60; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += pixel(draw_page, x, y) != expected_text_pixel(c.text, c.x, 40, 15, c.background, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GfxTest, SplitTextPaintsEachCoveredPixelInOnePass) {
    // The split left of the text's bytes, inside its first byte, on a byte
    // edge, inside a middle byte and the tail byte, and right of them all.
    struct Case {
        int16_t x;
        int16_t split;
    };
    const Case cases[] = {{64, 40}, {67, 45}, {67, 66}, {67, 70}, {64, 80}, {67, 83}, {64, 86}, {67, 93}, {67, 120}};
    const char* text = "\xDBg\x82";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " split " << c.split);
        open_display();
        stripe_page();
        draw_text_split(text, c.x, 40, 0xFFFF, 15, 3, c.split, 9);
        int wrong = 0;
        for (int y = 30; y < 60; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t want = expected_text_pixel(text, c.x, 40, 15, 254, x, y);
                if (want == 254) want = x < c.split ? 3 : 9;
                wrong += pixel(draw_page, x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GfxTest, DrawTextAtAnUnalignedXAddsOneTailByte) {
    // The full block reaches its cell's right edge, so its tail shows in
    // the next byte.
    draw_text("\xDB\xDB", 16, 0, 0xFFFF, 15, 9);
    EXPECT_EQ(pixel(draw_page, 31, 3), 15);
    EXPECT_EQ(pixel(draw_page, 32, 3), 0) << "no tail byte at x 16";
    draw_text("\xDB\xDB", 19, 20, 0xFFFF, 15, 9);
    for (int x = 16; x < 19; ++x) EXPECT_EQ(pixel(draw_page, x, 23), 9) << "pixel " << x << " left of the text";
    EXPECT_EQ(pixel(draw_page, 34, 23), 15) << "tail of the last glyph";
    EXPECT_EQ(pixel(draw_page, 39, 23), 9) << "tail byte at x 19";
    EXPECT_EQ(pixel(draw_page, 40, 23), 0);
}

TEST_F(GfxTest, MaxCountLimitsTheCharacters) {
    struct Case {
        uint16_t max_count;
        int drawn;
    };
    for (Case c : {Case{3, 3}, Case{0xFFFF, 5}, Case{0, 0}, Case{9, 5}}) {
        open_display();
        draw_text("HHHHH", 0, 0, c.max_count, 15, 9);
        int cells = 0;
        for (int cell = 0; cell < 6; ++cell) cells += pixel(draw_page, cell * 8 + 4, 3) == 15;
        EXPECT_EQ(cells, c.drawn) << "max_count " << c.max_count;
    }
}

TEST_F(GfxTest, BlankCodesDrawOnlyBackground) {
    stripe_page();
    std::vector<uint8_t> before = page_pixels(draw_page);
    draw_text(" \xFF", 24, 8, 0xFFFF, 15, 255);
    EXPECT_EQ(page_pixels(draw_page), before);
    draw_text(" \xFF", 24, 8, 0xFFFF, 15, 12);
    for (int x = 24; x < 40; ++x) EXPECT_EQ(pixel(draw_page, x, 12), 12);
    EXPECT_EQ(pixel(draw_page, 40, 12), stripe_colour(40));
}

TEST_F(GfxTest, InverseCharSwapsGlyphAndColour) {
    struct Case {
        uint8_t ch;
        int16_t x;
        uint8_t background;
    };
    for (Case c : {Case{' ', 21, 255}, Case{' ', 16, 255}, Case{'A', 21, 255}, Case{'A', 16, 9}, Case{'A', 21, 9}}) {
        SCOPED_TRACE(testing::Message() << "char " << int(c.ch) << " at x " << c.x << " background " << int(c.background));
        open_display();
        stripe_page();
        draw_inverse_char(c.ch, c.x, 50, 15, c.background);
        int wrong = 0;
        for (int y = 45; y < 65; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t want = stripe_colour(x);
                int cell = x - c.x;
                bool row = y >= 50 && y < 58;
                // Two bytes per row are always written.
                bool written = row && x >= c.x / 8 * 8 && x < c.x / 8 * 8 + 16;
                if (row && cell >= 0 && cell < 8)
                    want = glyph_bit(c.ch, y - 50, cell) ? (c.background == 255 ? want : c.background) : 15;
                else if (written && c.background != 255)
                    want = c.background;
                wrong += pixel(draw_page, x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FormatThousands, GroupsOfThreeFromTheRight) {
    struct Case {
        int32_t value;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {2147483647, "2,147,483,647"}, {12345, "12,345"}, {100000, "100,000"}};
    for (const Case& c : cases) {
        char buffer[14];
        std::memset(buffer, 'x', sizeof buffer);
        format_thousands(buffer, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

TEST(Font, BlankCodesAndTheCharactersTheTextsNeed) {
    for (uint8_t code : {0x00, 0x20, 0xFF})
        for (int r = 0; r < 8; ++r) EXPECT_EQ(glyphs[code][r], 0) << "code " << int(code);
    // Every other code has a drawing, the accented letters and the check mark included.
    for (int code = 1; code < 0xFF; ++code) {
        if (code == 0x20) continue;
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits |= glyphs[code][r];
        EXPECT_NE(bits, 0) << "code " << std::hex << code << " is blank";
    }
    EXPECT_EQ(font8x8.char_width, 8);
    EXPECT_EQ(font8x8.line_height, 8);
}

TEST(Font, LettersKeepTheirCodePagePlaces) {
    // The accented letters are their base letter with a mark above it: the
    // lower rows agree with the plain letter's.
    struct Case {
        uint8_t accented;
        char plain;
    };
    for (Case c : {Case{0x82, 'e'}, Case{0x8A, 'e'}, Case{0x88, 'e'}, Case{0x85, 'a'}, Case{0xA0, 'a'}, Case{0xA2, 'o'},
                   Case{0x94, 'o'}, Case{0xA3, 'u'}, Case{0x81, 'u'}}) {
        EXPECT_EQ(glyphs[c.accented][5], glyphs[static_cast<uint8_t>(c.plain)][5]) << std::hex << int(c.accented);
        EXPECT_EQ(glyphs[c.accented][6], glyphs[static_cast<uint8_t>(c.plain)][6]) << std::hex << int(c.accented);
    }
}

}  // namespace
}  // namespace gfx_test
