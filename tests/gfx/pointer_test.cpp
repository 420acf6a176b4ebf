// The pointer: drawn by the timer interrupt on the shown page only, cut at
// the screen's edges, erased without a trace, and invisible to the drawing
// it interrupts.
#include "gfx/vga_regs.h"
#include "gfx_fixture.h"

namespace gfx_test {
namespace {

const char* const pointer_picture[16] = {
    ".AAAAAAAAA......",
    "A11111111A......",
    "A1DDDDD1A.......",
    "A1333D1A........",
    "A12223D1A.......",
    "A122223D1A......",
    "A1211223D1A.....",
    "A11A11223D1A....",
    "A1A.A11223D1A...",
    "AA...A11223D1A..",
    "......A11223D1A.",
    ".......A11223D1A",
    "........A11231A.",
    ".........A131A..",
    "..........A1A...",
    "...........A....",
};

// The colour a pixel should have with the pointer at (px, py) over stripes.
uint8_t with_pointer(int px, int py, int x, int y) {
    int col = x - px, row = y - py;
    if (col >= 0 && col < 16 && row >= 0 && row < 16) {
        char c = pointer_picture[row][col];
        if (c != '.') return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return stripe_colour(x);
}

int wrong_pixels(uint16_t page, int px, int py) {
    int wrong = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) wrong += pixel(page, x, y) != with_pointer(px, py, x, y);
    return wrong;
}

int wrong_stripes(uint16_t page) { return wrong_pixels(page, -100, -100); }

// Both pages striped, page 0 shown with the pointer on it.
void show_striped_pages() {
    stripe_page();
    flip_page();
    stripe_page();
}

TEST_F(GfxTest, FlipDrawsThePointerOnTheShownPageOnly) {
    show_striped_pages();
    EXPECT_EQ(wrong_pixels(PAGE0_SEGMENT, 320, 175), 0);
    EXPECT_EQ(wrong_stripes(PAGE1_SEGMENT), 0);
    // Page 1 becomes the shown page: the pointer moves with it and leaves
    // page 0, which is drawn next, clean.
    flip_page();
    EXPECT_EQ(wrong_pixels(PAGE1_SEGMENT, 320, 175), 0);
    EXPECT_EQ(wrong_stripes(PAGE0_SEGMENT), 0);
}

TEST_F(GfxTest, ATickDuringAFlipLeavesThePointerAlone) {
    show_striped_pages();
    machine().mouse_x = 40;
    machine().mouse_y = 60;
    machine().tick_at_status_read = machine().status_reads + 1;
    flip_page();
    EXPECT_EQ(pointer_x, 40) << "the position is still sampled";
    // Drawn where it was when the flip began, and not at all on the page
    // about to be drawn.
    EXPECT_EQ(wrong_pixels(shown_page, 320, 175), 0);
    EXPECT_EQ(wrong_stripes(draw_page), 0);
    // The next flip shows it at the new place.
    flip_page();
    EXPECT_EQ(wrong_pixels(shown_page, 40, 60), 0);
    EXPECT_EQ(wrong_stripes(draw_page), 0);
}

TEST_F(GfxTest, TimerMovesThePointerAndCutsItAtTheEdges) {
    struct Case {
        int16_t x, y;
    };
    const Case cases[] = {{639, 349}, {632, 0}, {0, 0}, {5, 3}, {100, 340}, {630, 200}, {631, 341}, {8, 100}};
    show_striped_pages();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
        move_mouse(c.x, c.y);
        EXPECT_EQ(pointer_x, c.x);
        EXPECT_EQ(pointer_y, c.y);
        EXPECT_EQ(wrong_pixels(shown_page, c.x, c.y), 0);
        EXPECT_EQ(wrong_stripes(draw_page), 0);
    }
}

TEST_F(GfxTest, PointerAtTheCornersDrawsNothingOutsideTheScreen) {
    show_striped_pages();
    move_mouse(632, 0);
    // The image's first 8 columns are inside; row 1 shows "A1111111" there.
    for (int col = 0; col < 8; ++col) EXPECT_EQ(pixel(shown_page, 632 + col, 1), col == 0 ? 10 : 1);
    // Nothing reaches the next row's start, the first byte of row 1.
    EXPECT_EQ(pixel(shown_page, 0, 1), stripe_colour(0));
    move_mouse(639, 349);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(shown_page, x, 0), stripe_colour(x)) << "wrapped into row 0";
    // The save area and the image copy in the unseen part stay as they were.
    EXPECT_EQ(wrong_pixels(shown_page, 639, 349), 0);
}

TEST_F(GfxTest, PointerOnlyMovesWhenThePositionChanges) {
    show_striped_pages();
    move_mouse(320, 175, 1);
    EXPECT_EQ(pointer_buttons, 1);
    EXPECT_EQ(tick_count, 1u);
    EXPECT_EQ(machine().bios_ticks, 1) << "the timer chains to the handler it replaced";
    EXPECT_EQ(wrong_pixels(shown_page, 320, 175), 0);
}

struct RegisterState {
    uint8_t compare, read_map, map_mask, rotate, mode, bit_mask;
    bool operator==(const RegisterState&) const = default;
};

RegisterState read_registers() {
    return {get_gc(GC_COLOUR_COMPARE), get_gc(GC_READ_MAP), static_cast<uint8_t>(get_seq(SEQ_MAP_MASK) & 0x0F),
            get_gc(GC_ROTATE), get_gc(GC_MODE), get_gc(GC_BIT_MASK)};
}

void write_registers(const RegisterState& s) {
    set_gc(GC_COLOUR_COMPARE, s.compare);
    set_gc(GC_READ_MAP, s.read_map);
    set_map_mask(s.map_mask);
    set_gc(GC_ROTATE, s.rotate);
    set_gc(GC_MODE, s.mode);
    set_gc(GC_BIT_MASK, s.bit_mask);
}

TEST_F(GfxTest, TimerRestoresTheRegistersItChanges) {
    show_striped_pages();
    const RegisterState states[] = {
        {0x05, 0x02, 0x06, 0x0B, 0x0B, 0x5A},
        {0x00, 0x00, 0x0F, 0x00, 0x03, 0xFF},
        {0x0F, 0x03, 0x01, 0x18, 0x01, 0x01},
    };
    int16_t x = 10;
    for (const RegisterState& s : states) {
        write_registers(s);
        move_mouse(x, 20);  // erase and draw
        x = static_cast<int16_t>(x + 37);
        EXPECT_EQ(read_registers(), s);
    }
    set_write_mode(0);
    set_map_mask(0x0F);
    set_gc(GC_ROTATE, 0);
    set_gc(GC_BIT_MASK, 0xFF);
    EXPECT_EQ(wrong_pixels(shown_page, 84, 20), 0);
}

// Latched solid-colour writes of a primitive's row, with a timer interrupt
// that moves the pointer after byte `interrupt_at` (none when negative).
std::vector<uint8_t> draw_row_interrupted(int interrupt_at) {
    open_display();
    show_striped_pages();
    begin_solid(13);
    for (int i = 0; i < 60; ++i) {
        solid_byte(draw_page, static_cast<uint16_t>(100 * 80 + 10 + i), static_cast<uint8_t>(0x5A ^ i));
        if (i == interrupt_at) move_mouse(static_cast<int16_t>(7 + i), 99);
    }
    end_drawing();
    fill_rect(5, 200, 300, 9, 12);
    return page_pixels(draw_page);
}

TEST_F(GfxTest, APrimitiveInterruptedByTheTimerDrawsTheSameBytes) {
    std::vector<uint8_t> undisturbed = draw_row_interrupted(-1);
    for (int at : {0, 17, 59}) EXPECT_EQ(draw_row_interrupted(at), undisturbed) << "interrupted after byte " << at;
}

TEST_F(GfxTest, PointerLimitsGoToTheDriver) {
    set_pointer_limits(100, 50, 40, 20);
    EXPECT_EQ(machine().limit_left, 100);
    EXPECT_EQ(machine().limit_right, 139);
    EXPECT_EQ(machine().limit_top, 50);
    EXPECT_EQ(machine().limit_bottom, 69);
}

TEST(PointerInit, SetsUpTheDriverWithoutItsCursor) {
    reset_machine(true);
    graphics_open();
    const std::vector<uint16_t> expected = {0x00, 0x00, 0x04, 0x0F, 0x07, 0x08, 0x03};
    EXPECT_EQ(machine().mouse_calls, expected);
    EXPECT_EQ(pointer_present, 1);
    EXPECT_EQ(pointer_x, 320);
    EXPECT_EQ(pointer_y, 175);
}

TEST_F(GfxNoMouseTest, NoDriverMeansNoFurtherMouseCall) {
    reset_machine(false);
    graphics_open();
    EXPECT_EQ(pointer_present, 0);
    static Widget button = {nullptr, 0, 0, 640, 350, WF_BOX | WF_TRACK, WIDGET_PLAIN, nullptr, nullptr, 0, 9, 8};
    static Layer layer = {nullptr, nullptr, &button, 0, 0, 640, 350};
    layers = &layer;
    stripe_page();
    flip_page();
    for (int i = 0; i < 5; ++i) timer_tick();
    set_pointer_limits(0, 0, 10, 10);
    pointer_dispatch(1, 5, 5);
    pointer_dispatch(0, 5, 5);
    event_turn();
    flip_page();
    const std::vector<uint16_t> expected = {0x00};
    EXPECT_EQ(machine().mouse_calls, expected);
    EXPECT_EQ(pointer_buttons, 0);
    EXPECT_EQ(tick_count, 5u);
    EXPECT_EQ(wrong_stripes(PAGE0_SEGMENT), 0) << "no pointer drawn";
    layers = nullptr;
}

}  // namespace
}  // namespace gfx_test
