// Laying out panel texts: line breaks, wrapping at spaces, after
// punctuation and with a hyphen, and the window's line limit.
#include "gfx/text_layout.h"

#include <string>
#include <vector>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// One call of the layout's draw callback. The layout tests need no display: layout_text hands each
// finished line to record_line, which stores it here for lay_out to check and return.
struct DrawnLine {
    std::string text;
    int16_t x, y;
};
std::vector<DrawnLine> lines;

// Stands in for the drawing function of a TextWindow. The count must be 0xFFFF, no limit, because
// the line arrives already cut to length; the text is copied, so later calls cannot change what
// was recorded.
void record_line(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour, uint8_t background) {
    EXPECT_EQ(max_count, 0xFFFF);
    EXPECT_EQ(colour, text_colour);
    EXPECT_EQ(background, text_bg);
    lines.push_back({text, x, y});
}

// Clears the record first so that two calls never mix. Lines must follow each other at 8 pixels,
// empty ones included: "one/n/ntwo" is drawn at y 88, 96 and 104.
std::vector<std::string> lay_out(const std::string& text, int16_t width, int16_t height, int16_t* result = nullptr) {
    lines.clear();
    TextWindow window = {24, 88, width, height, &font8x8, record_line};
    int16_t r = layout_text(text.c_str(), &window);
    if (result) *result = r;
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x, 24);
        EXPECT_EQ(lines[i].y, 88 + 8 * static_cast<int>(i));
        out.push_back(lines[i].text);
    }
    return out;
}

using Lines = std::vector<std::string>;
const int16_t DIALOG = 352;  // 44 characters

TEST(TextLayout, BreakMarksAndWrapping) {
    struct Case {
        const char* name;
        std::string text;
        int16_t width;
        Lines expected;
    };
    const std::string a40(40, 'a');
    const std::string path = "C:\\KESTRANE\\GAMES\\DATA\\SAVES\\BACKUP.DAT";
    // At 44 cells a hyphen takes one of them, so 100 letters split into 43, 43 and 14. The 44 z's
    // are split too, into 43 and 1, although they would just fill the line. In the punctuation
    // case the last backslash that fits ends the line at 36 characters, since the next name would
    // run to 46.
    const Case cases[] = {
        {"two marks give an empty line", "one/n/ntwo", DIALOG, {"one", "", "two"}},
        {"a word across the edge moves down", a40 + " bcdefgh", DIALOG, {a40, "bcdefgh"}},
        {"a space wins over later punctuation", "Install into " + path, DIALOG, {"Install into", path}},
        {"no space: after the last punctuation that fits",
         "C:\\ABCDEFGHIJ\\KLMNOPQRST\\UVWXYZABCD\\EFGHIJKLMN\\OP",
         DIALOG,
         {"C:\\ABCDEFGHIJ\\KLMNOPQRST\\UVWXYZABCD\\", "EFGHIJKLMN\\OP"}},
        {"a 100-letter word is hyphenated",
         std::string(100, 'w'),
         DIALOG,
         {std::string(43, 'w') + "-", std::string(43, 'w') + "-", std::string(14, 'w')}},
        {"accented letters are letters",
         std::string(30, 'a') + std::string(20, '\x82'),
         DIALOG,
         {std::string(30, 'a') + std::string(13, '\x82') + "-", std::string(7, '\x82')}},
        {"trailing spaces go, the first character stays", "   /nx  /n", DIALOG, {" ", "x", ""}},
        {"two spaces at a break: the second starts the line", a40 + "bbb  cc", DIALOG, {a40 + "bbb", " cc"}},
        {"a line of exactly the width", std::string(44, 'z') + "/nq", DIALOG, {std::string(43, 'z') + "-", "z", "q"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lay_out(c.text, c.width, 132), c.expected) << c.name;
}

TEST(TextLayout, StopsWhenTheWindowIsFull) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + (i < 30 ? "/n" : "");
    int16_t result = -1;
    Lines got = lay_out(text, 592, 112, &result);
    // 112 / 8 gives 14 lines, so 16 of the 30 are left over and the result is 0; it is 1 when the
    // whole text was shown.
    EXPECT_EQ(got.size(), 14u);
    EXPECT_EQ(got.back(), "line 14");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lay_out("line 1/nline 2", 592, 112, &result).size(), 2u);
    EXPECT_EQ(result, 1);
    // A height that is not a whole number of lines is rounded down.
    EXPECT_EQ(lay_out(text, 592, 119).size(), 14u);
}

// 4 / 8 rounds down to no line at all, yet one is still drawn. The result keeps its meaning: 0
// while "two" is left over, 1 when the single line was everything.
TEST(TextLayout, AWindowLowerThanALineShowsItsFirstLine) {
    int16_t result = -1;
    EXPECT_EQ(lay_out("one/ntwo", 592, 4, &result), (Lines{"one"}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lay_out("one", 592, 4, &result), (Lines{"one"}));
    EXPECT_EQ(result, 1);
}

TEST(TextLayout, PanelAndDialogWindows) {
    set_message_panel(24, 88, 592, 160);
    EXPECT_EQ(message_window.x, 24);
    EXPECT_EQ(message_window.y, 88);
    EXPECT_EQ(message_window.width, 592);
    EXPECT_EQ(message_window.height, 160);
    EXPECT_EQ(message_window.font, &font8x8);
    EXPECT_EQ(dialog_window.x, 144);
    EXPECT_EQ(dialog_window.y, 101);
    EXPECT_EQ(dialog_window.width, 352);
    EXPECT_EQ(dialog_window.height, 132);
}

TEST_F(GfxTest, PanelTextIsDrawnOnItsBackground) {
    set_message_panel(24, 88, 592, 96);
    layout_text("Hi/n/nyou", &message_window);
    // Cells of the characters get text_bg; the empty line and the rest of
    // the row are not touched.
    EXPECT_EQ(pixel(draw_page, 24, 95), 8);
    // The two cells cover x 24 to 39, so 39 is the last background pixel and 40 the first
    // untouched one.
    EXPECT_EQ(pixel(draw_page, 39, 95), 8);
    EXPECT_EQ(pixel(draw_page, 40, 90), 0);
    EXPECT_EQ(pixel(draw_page, 24, 100), 0);
    // The empty line takes y 96 to 103 without being painted, which puts "you" at 88 + 2 * 8 =
    // 104.
    EXPECT_EQ(pixel(draw_page, 24, 104), 8);
    // Counting pixels in the text colour proves that glyphs were drawn without tying the test to
    // their exact shape.
    int lit = 0;
    for (int y = 88; y < 96; ++y)
        for (int x = 24; x < 40; ++x) lit += pixel(draw_page, x, y) == 15;
    EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace gfx_test
