// Rectangles, frames, boxes, pictures and the background, checked pixel by
// pixel in video memory.
#include <string>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// Each test draws through one primitive on the draw page, then reads the pixels or plane bytes
// back and compares them with a result worked out apart from the drawing code. Tables of cases
// reopen the display before each draw, so that no case sees what the last one left. The later
// tests turn from pixels to the state of the machine: mode, palette, interrupt vectors, page
// flipping and the VGA registers the primitives share.
struct RectCase {
    int16_t x, y, width, height;
};

// Every pixel of the rectangle takes the colour; every other keeps its own.
TEST_F(GfxTest, FillRectCoversExactlyItsPixels) {
    // The cases vary how a rectangle meets the 8-pixel bytes: x 3 to 4 lies inside one byte, 6 to
    // 9 straddles two, 8 to 15 is exactly one, and 5 to 34 has a partial byte at each end with
    // three whole ones between. 631 to 639 ends at the last column and row.
    const RectCase cases[] = {
        {3, 10, 2, 1},
        {6, 0, 4, 1},
        {8, 5, 8, 2},
        {5, 20, 30, 3},
        {0, 0, 640, 350},
        {631, 340, 9, 10},
        {7, 7, 1, 1},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill_rect(" << c.x << ", " << c.y << ", " << c.width << ", " << c.height << ")");
        open_display();
        // The stripes give each pixel a known colour beforehand, so a write outside the rectangle
        // shows up as well as a missing one inside.
        stripe_page();
        fill_rect(c.x, c.y, c.width, c.height, 13);
        int wrong = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                bool in = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                wrong += pixel(draw_page, x, y) != (in ? 13 : stripe_colour(x));
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GfxTest, FillRectWritesTheEdgeMasks) {
    fill_rect(3, 10, 2, 1, 15);
    // A row is 80 bytes and the leftmost pixel is the top bit, so x 3 and 4 give 0x10 | 0x08 =
    // 0x18. Colour 15 sets all four planes alike.
    EXPECT_EQ(plane_byte(0, draw_page, 10 * 80), 0x18);
    EXPECT_EQ(plane_byte(3, draw_page, 10 * 80), 0x18);
    // x 6 to 9 crosses a byte border: the low two bits of byte 0, then the high two of byte 1.
    fill_rect(6, 0, 4, 1, 15);
    EXPECT_EQ(plane_byte(0, draw_page, 0), 0x03);
    EXPECT_EQ(plane_byte(0, draw_page, 1), 0xC0);
}

// Pictures of small frames: a hex digit is a colour, '.' is untouched.
void expect_picture(int16_t x, int16_t y, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string got;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            uint8_t p = pixel(draw_page, x + static_cast<int>(c), y + static_cast<int>(r));
            // Colour 0 prints as '.', so the pictures need a page that was black before and a
            // frame drawn in other colours.
            got += p == 0 ? '.' : "0123456789ABCDEF"[p];
        }
        EXPECT_EQ(got, rows[r]) << "row " << r;
    }
}

TEST_F(GfxTest, BevelFrameWorksInWholeBytes) {
    // x 13 and width 20 draw as x 8 and width 16; the column left of x 8
    // and right of x 23 stay untouched.
    bevel_frame(13, 4, 20, 7, 1, 2, 3, 4);
    // The picture starts one pixel up and left of the frame and ends one past it, so the dots
    // around it catch any spill.
    expect_picture(7, 3, {
                             "..................",
                             ".2111111111111113.",
                             ".2211111111111133.",
                             ".222..........333.",
                             ".222..........333.",
                             ".222..........333.",
                             ".2244444444444433.",
                             ".2444444444444443.",
                             "..................",
                         });
}

TEST_F(GfxTest, BevelBoxFillsTheInsideOfItsFrame) {
    bevel_box(16, 4, 24, 8, 9, 1, 2, 3, 4);
    expect_picture(16, 4, {
                              "211111111111111111111113",
                              "221111111111111111111133",
                              "222999999999999999999333",
                              "222999999999999999999333",
                              "222999999999999999999333",
                              "222999999999999999999333",
                              "224444444444444444444433",
                              "244444444444444444444443",
                          });
}

TEST_F(GfxTest, StateBoxShadingFollowsDownAndSunken) {
    struct Case {
        uint16_t flags;
        uint8_t top, left, right, bottom;
    };
    // Either flag alone swaps light and shadow, both together do not swap them back, and the
    // unrelated flags change nothing.
    const Case cases[] = {
        {0, 7, 6, 5, 4},
        {WF_BOX | WF_LABEL | WF_TRACK, 7, 6, 5, 4},
        {WF_DOWN, 4, 5, 6, 7},
        {WF_SUNKEN, 4, 5, 6, 7},
        {WF_DOWN | WF_SUNKEN, 4, 5, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        state_box(80, 40, 64, 20, 12, c.flags);
        // The samples sit away from the corners, where two edges meet; 143 is 80 + 64 - 1 and 59
        // is 40 + 20 - 1.
        EXPECT_EQ(pixel(draw_page, 100, 40), c.top);
        EXPECT_EQ(pixel(draw_page, 80, 50), c.left);
        EXPECT_EQ(pixel(draw_page, 143, 50), c.right);
        EXPECT_EQ(pixel(draw_page, 100, 59), c.bottom);
        EXPECT_EQ(pixel(draw_page, 100, 50), 12);
    }
}

// A 448x76 picture whose pixels all differ from their neighbours' colours.
std::vector<uint8_t> test_picture(int width, int height) {
    // Rows are padded to whole 16-bit words: width 448 gives 56 bytes, 449 would give 58.
    int row_bytes = (width + 15) / 16 * 2;
    std::vector<uint8_t> image(6 + static_cast<size_t>(4 * height * row_bytes), 0);
    image[0] = static_cast<uint8_t>(width & 0xFF);
    image[1] = static_cast<uint8_t>(width >> 8);
    image[2] = static_cast<uint8_t>(height & 0xFF);
    image[3] = static_cast<uint8_t>(height >> 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Colours run from 1 to 15, never 0, so a picture pixel cannot pass for the black
            // page. Each holds for three columns, yet a slip of one byte or one row still changes
            // it.
            int colour = (x / 3 + y * 5) % 15 + 1;
            // The planes follow one another, each of full height. Pixel (9, 1) has colour 9, so it
            // sets mask 0x40 in planes 0 and 3, at byte (p * 76 + 1) * 56 + 1 after the header
            // when the height is 76 and the width 448.
            for (int p = 0; p < 4; ++p)
                if (colour >> p & 1) image[6 + static_cast<size_t>((p * height + y) * row_bytes + x / 8)] |= 0x80 >> (x % 8);
        }
    return image;
}

// Must stay the same formula as in test_picture, or every blit comparison fails.
uint8_t picture_colour(int x, int y) { return static_cast<uint8_t>((x / 3 + y * 5) % 15 + 1); }

TEST_F(GfxTest, BlitImageClipsToTheScreen) {
    struct Case {
        int16_t x, y;
    };
    // Left edges are rounded down to whole bytes, also left of the screen.
    const Case cases[] = {{-112, 0}, {0, 300}, {-3, -10}, {600, 100}, {640, 0}, {-448, 0}, {0, 350}, {0, -76}, {200, 120}};
    std::vector<uint8_t> image = test_picture(448, 76);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blit_image at (" << c.x << ", " << c.y << ")");
        open_display();
        blit_image(image.data(), c.x, c.y);
        // Division truncates toward zero, so a negative x is rounded on its positive value: -3
        // becomes -8, while -112 stays.
        int left = c.x >= 0 ? c.x / 8 * 8 : -((-c.x + 7) / 8) * 8;
        int wrong = 0, drawn = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                int ix = x - left, iy = y - c.y;
                bool in = ix >= 0 && ix < 448 && iy >= 0 && iy < 76;
                drawn += in;
                // Where the picture lies wholly off the screen, as at x 640 or y -76, nothing
                // counts as inside and the whole page must stay black.
                wrong += pixel(draw_page, x, y) != (in ? picture_colour(ix, iy) : 0);
            }
        EXPECT_EQ(wrong, 0) << drawn << " pixels inside";
    }
}

TEST_F(GfxTest, BlitImageAtMinus112SkipsFourteenBytesAndAt300ShowsFiftyRows) {
    std::vector<uint8_t> image = test_picture(448, 76);
    blit_image(image.data(), -112, 300);
    EXPECT_EQ(pixel(draw_page, 0, 300), picture_colour(112, 0));
    // Column 447 lands at 447 - 112 = 335, so x 336 is the first pixel past the picture.
    EXPECT_EQ(pixel(draw_page, 335, 349), picture_colour(447, 49));
    EXPECT_EQ(pixel(draw_page, 336, 349), 0);
    EXPECT_EQ(pixel(draw_page, 0, 299), 0);
}

TEST_F(GfxTest, TileBackgroundShiftsEachRowByAQuarterTile) {
    tile_background();
    const int starts[5] = {-112, 0, -336, -224, -112};
    const uint8_t* planes = image_planes(background_tile);
    auto tile = [&](int x, int y) {
        int colour = 0;
        for (int p = 0; p < 4; ++p)
            if (planes[(p * 76 + y) * 56 + x / 8] & (0x80 >> (x % 8))) colour |= 1 << p;
        return colour;
    };
    // The lookup above has 56 bytes a row and 76 rows built in, so another tile size must end the
    // test before the loop uses it.
    ASSERT_EQ(image_width(background_tile), 448);
    ASSERT_EQ(image_height(background_tile), 76);
    int wrong = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) wrong += pixel(draw_page, x, y) != tile(((x - starts[y / 76]) % 448 + 448) % 448, y % 76);
    EXPECT_EQ(wrong, 0);
}

TEST_F(GfxTest, OpenSetsModePaletteSwatchesAndVectors) {
    const kt::Vga& vga = machine().vga;
    EXPECT_EQ(vga.mode(), 0x10);
    EXPECT_EQ(draw_page, PAGE0_SEGMENT);
    EXPECT_EQ(shown_page, PAGE0_SEGMENT);
    const uint8_t expected[16][3] = {{19, 0, 0}, {27, 0, 0}, {36, 0, 0}, {45, 0, 0}, {15, 15, 15}, {25, 25, 25}, {36, 36, 36}, {47, 47, 47}, {0, 30, 22}, {0, 43, 32}, {0, 0, 0}, {63, 63, 0}, {0, 52, 0}, {63, 0, 0}, {0, 0, 63}, {63, 63, 63}};
    // Palette register i selects DAC entry i directly. Both pages also hold one swatch byte per
    // colour: for colour 5, planes 0 and 2 read 0xFF and the others 0.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(vga.palette_register(i), i);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(vga.dac(i, c), expected[i][c]) << "DAC " << i;
        for (uint16_t page : {PAGE0_SEGMENT, PAGE1_SEGMENT})
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(plane_byte(p, page, static_cast<uint16_t>(SWATCH_OFFSET + i)), (i >> p & 1) ? 0xFF : 0x00);
    }
    EXPECT_EQ(vga.palette_register(16), 0);
    for (uint8_t v : {0x08, 0x1B, 0x23, 0x24}) EXPECT_NE(machine().vectors[v], nullptr);
    // Kept from before the close, to show that the timer vector no longer points to this handler
    // afterwards.
    isr_t ours = machine().vectors[0x08];
    graphics_close();
    EXPECT_EQ(vga.mode(), 0x03);
    EXPECT_NE(machine().vectors[0x08], ours);
    EXPECT_EQ(machine().vectors[0x1B], nullptr);
}

TEST_F(GfxTest, FlipShowsTheDrawnPageAfterARetrace) {
    // Drawing starts on the page already shown, so the first flip only moves drawing to page 1;
    // from the second on the two pages trade places. The growing count of status reads shows that
    // the flip polled for the retrace.
    uint32_t reads = machine().status_reads;
    flip_page();
    EXPECT_EQ(shown_page, PAGE0_SEGMENT);
    EXPECT_EQ(draw_page, PAGE1_SEGMENT);
    EXPECT_EQ(machine().vga.start_address(), 0x0000);
    EXPECT_GT(machine().status_reads, reads);
    flip_page();
    EXPECT_EQ(shown_page, PAGE1_SEGMENT);
    EXPECT_EQ(draw_page, PAGE0_SEGMENT);
    EXPECT_EQ(machine().vga.start_address(), 0x8000);
}

TEST_F(GfxTest, PrimitivesLeaveWriteModeZeroAndAllPlanes) {
    // Each register is read by writing its index to the first port and reading the next one. Later
    // drawing relies on both settings, so they are checked after each primitive and the label
    // names the one that left them changed.
    auto check = [](const char* what) {
        outp(0x3CE, 0x05);
        EXPECT_EQ(inp(0x3CF) & 0x03, 0) << what;
        outp(0x3C4, 0x02);
        EXPECT_EQ(inp(0x3C5) & 0x0F, 0x0F) << what;
    };
    fill_rect(1, 1, 30, 3, 4);
    check("fill_rect");
    bevel_box(8, 8, 40, 20, 3, 1, 2, 3, 4);
    check("bevel_box");
    blit_image(background_tile, 0, 0);
    check("blit_image");
    draw_text("Ab", 3, 100, 0xFFFF, 15, 8);
    check("draw_text");
}

}  // namespace
}  // namespace gfx_test
