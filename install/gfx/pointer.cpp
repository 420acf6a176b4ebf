// The program's own mouse pointer, drawn by the timer interrupt on the shown
// page only, and the mouse driver set-up.
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/interrupts.h"
#include "gfx/vga_regs.h"

volatile uint32_t tick_count = 0;
volatile int16_t pointer_x = 0, pointer_y = 0;
volatile uint16_t pointer_buttons = 0;
uint16_t pointer_present = 1;
volatile int8_t pointer_hidden = -1;
isr_t previous_timer_isr = nullptr;

namespace {

constexpr uint16_t SAVE_AREA = 32688;      // 16 rows x 3 bytes under the pointer
constexpr uint16_t POINTER_IMAGE = 32736;  // 4 planes x 16 rows x 2 bytes

// What pointer_draw covered on one page, so pointer_erase can put it back.
struct PointerSave {
    uint16_t width;  // bytes per row, 0 = nothing saved
    uint16_t offset;
    uint8_t rows;
};

PointerSave saves[2];

struct Rect {
    int16_t left, top, right, bottom;
};

// The pointer may reach every pixel of the screen and is cut at its edges.
const Rect clip_rect = {0, 0, 639, 349};

// '.' is transparent (drawn as colour 15 in the image), a hex digit a colour.
const char* const pointer_rows[16] = {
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

uint8_t pointer_pixel(int row, int col) {
    char c = pointer_rows[row][col];
    if (c == '.') return 15;
    return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Byte `byte` (0 or 1) of row `row` of image plane `plane`.
uint8_t pointer_plane_byte(int plane, int row, int byte) {
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i)
        if (pointer_pixel(row, byte * 8 + i) >> plane & 1) bits = static_cast<uint8_t>(bits | 0x80 >> i);
    return bits;
}

PointerSave& save_of(uint16_t page) { return saves[page == PAGE0_SEGMENT ? 0 : 1]; }

void mouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = function;
    r.cx = cx;
    r.dx = dx;
    int86(0x33, r);
}

// The VGA rotates every byte written right by s; writing the byte rotated
// left by s lands `bits` unrotated.
uint8_t prerotated(uint8_t bits, int s) {
    return static_cast<uint8_t>((bits << s | bits >> (8 - s)) & 0xFF);
}

// The three screen bytes a 16-pixel image row covers when shifted right by
// s, with `outside` filling the bits beyond the image's columns.
void shifted_row(uint8_t b0, uint8_t b1, int s, uint8_t outside, uint8_t out[3]) {
    uint32_t wide = static_cast<uint32_t>(outside) << 24 | static_cast<uint32_t>(b0) << 16 |
                    static_cast<uint32_t>(b1) << 8 | outside;
    out[0] = static_cast<uint8_t>(wide >> (16 + s) & 0xFF);
    out[1] = static_cast<uint8_t>(wide >> (8 + s) & 0xFF);
    out[2] = static_cast<uint8_t>(wide >> s & 0xFF);
}

struct Cell {
    uint16_t offset;
    int16_t width, rows;
    int s;
};

Cell clipped_cell(int16_t x, int16_t y) {
    Cell cell{screen_offset(x, y), 0, 0, x & 7};
    int16_t last = static_cast<int16_t>(x / 8 + (cell.s != 0 ? 2 : 1));
    if (last > clip_rect.right / 8) last = static_cast<int16_t>(clip_rect.right / 8);
    cell.width = static_cast<int16_t>(last - x / 8 + 1);
    cell.rows = static_cast<int16_t>(clip_rect.bottom + 1 - y);
    if (cell.rows > 16) cell.rows = 16;
    return cell;
}

void save_under(uint16_t page, const Cell& cell) {
    set_write_mode(1);
    set_map_mask(0x0F);
    for (int16_t row = 0; row < cell.rows; ++row)
        for (int16_t col = 0; col < cell.width; ++col) {
            (void)vram_read(page, static_cast<uint16_t>(cell.offset + row * 80 + col));
            vram_write(page, static_cast<uint16_t>(SAVE_AREA + row * 3 + col), 0);
        }
    save_of(page) = {static_cast<uint16_t>(cell.width), cell.offset, static_cast<uint8_t>(cell.rows)};
}

// Writes one image row into the cell through the rotation and logic unit.
void write_cell_row(uint16_t page, const Cell& cell, int16_t row, const uint8_t bytes[3]) {
    for (int16_t col = 0; col < cell.width; ++col) {
        uint16_t offset = static_cast<uint16_t>(cell.offset + row * 80 + col);
        (void)vram_read(page, offset);
        vram_write(page, offset, prerotated(bytes[col], cell.s));
    }
}

// Pass 1: every opaque pointer pixel becomes colour 15.
void whiten_opaque(uint16_t page, const Cell& cell) {
    set_map_mask(0x0F);
    set_gc(GC_MODE, READ_MODE_1);
    set_gc(GC_COLOUR_COMPARE, 15);
    set_gc(GC_ROTATE, static_cast<uint8_t>(cell.s | ROP_OR));
    for (int16_t row = 0; row < cell.rows; ++row) {
        uint8_t transparent0 = vram_read(page, static_cast<uint16_t>(POINTER_IMAGE + row * 2));
        uint8_t transparent1 = vram_read(page, static_cast<uint16_t>(POINTER_IMAGE + row * 2 + 1));
        uint8_t bytes[3];
        shifted_row(static_cast<uint8_t>(~transparent0), static_cast<uint8_t>(~transparent1), cell.s, 0x00, bytes);
        write_cell_row(page, cell, row, bytes);
    }
}

// Pass 2: each plane ANDed with the image's own plane bits.
void colour_opaque(uint16_t page, const Cell& cell) {
    set_gc(GC_MODE, 0);
    set_gc(GC_ROTATE, static_cast<uint8_t>(cell.s | ROP_AND));
    for (int plane = 3; plane >= 0; --plane) {
        set_map_mask(static_cast<uint8_t>(1 << plane));
        set_gc(GC_READ_MAP, static_cast<uint8_t>(plane));
        for (int16_t row = 0; row < cell.rows; ++row) {
            uint8_t b0 = vram_read(page, static_cast<uint16_t>(POINTER_IMAGE + row * 2));
            uint8_t b1 = vram_read(page, static_cast<uint16_t>(POINTER_IMAGE + row * 2 + 1));
            uint8_t bytes[3];
            shifted_row(b0, b1, cell.s, 0xFF, bytes);
            write_cell_row(page, cell, row, bytes);
        }
    }
}

}  // namespace

void pointer_init() {
    Regs r;
    r.ax = 0x0000;
    int86(0x33, r);
    if (r.ax == 0) {
        pointer_present = 0;
        return;
    }
    pointer_present = 1;
    mouse(0x0000);
    mouse(0x0004, 320, 175);
    mouse(0x000F, 8, 16);
    mouse(0x0007, 0, 639);
    mouse(0x0008, 0, 349);
    r = Regs{};
    r.ax = 0x0003;
    int86(0x33, r);
    pointer_x = static_cast<int16_t>(r.cx);
    pointer_y = static_cast<int16_t>(r.dx);
}

void pointer_load() {
    // Nothing of a fresh picture lies under a pointer yet.
    saves[0] = saves[1] = PointerSave{};
    set_write_mode(0);
    set_gc(GC_ENABLE_SET_RESET, 0);
    set_gc(GC_ROTATE, 0);
    set_gc(GC_BIT_MASK, 0xFF);
    for (uint16_t page : display_pages)
        for (int plane = 0; plane < 4; ++plane) {
            set_map_mask(static_cast<uint8_t>(1 << plane));
            uint8_t bytes[32];
            for (int i = 0; i < 32; ++i) bytes[i] = pointer_plane_byte(plane, i / 2, i % 2);
            vram_copy(page, POINTER_IMAGE, bytes, sizeof bytes);
        }
    set_map_mask(0x0F);
}

void pointer_draw() {
    // The interrupted code's registers, read back from the chip.
    uint8_t compare = get_gc(GC_COLOUR_COMPARE);
    uint8_t read_map = get_gc(GC_READ_MAP);
    uint8_t map_mask = get_seq(SEQ_MAP_MASK);
    uint8_t rotate = get_gc(GC_ROTATE);
    uint8_t mode = get_gc(GC_MODE);
    uint8_t bit_mask = get_gc(GC_BIT_MASK);

    Cell cell = clipped_cell(pointer_x, pointer_y);
    if (cell.width > 0 && cell.rows > 0) {
        set_gc(GC_BIT_MASK, 0xFF);
        save_under(shown_page, cell);
        whiten_opaque(shown_page, cell);
        colour_opaque(shown_page, cell);
    }

    set_gc(GC_COLOUR_COMPARE, compare);
    set_gc(GC_READ_MAP, read_map);
    set_map_mask(map_mask);
    set_gc(GC_ROTATE, rotate);
    set_gc(GC_MODE, mode);
    set_gc(GC_BIT_MASK, bit_mask);
}

void pointer_erase(uint16_t page) {
    const PointerSave& save = save_of(page);
    if (save.width == 0) return;
    uint8_t map_mask = get_seq(SEQ_MAP_MASK);
    uint8_t rotate = get_gc(GC_ROTATE);
    uint8_t mode = get_gc(GC_MODE);
    uint8_t bit_mask = get_gc(GC_BIT_MASK);

    set_map_mask(0x0F);
    set_gc(GC_ROTATE, 0);
    set_gc(GC_BIT_MASK, 0xFF);
    set_gc(GC_MODE, 1);
    for (uint8_t row = 0; row < save.rows; ++row)
        for (uint16_t col = 0; col < save.width; ++col) {
            (void)vram_read(page, static_cast<uint16_t>(SAVE_AREA + row * 3 + col));
            vram_write(page, static_cast<uint16_t>(save.offset + row * 80 + col), 0);
        }

    set_map_mask(map_mask);
    set_gc(GC_ROTATE, rotate);
    set_gc(GC_MODE, mode);
    set_gc(GC_BIT_MASK, bit_mask);
}

void set_pointer_limits(int16_t x, int16_t y, int16_t width, int16_t height) {
    if (!pointer_present) return;
    mouse(0x0007, static_cast<uint16_t>(x), static_cast<uint16_t>(x + width - 1));
    mouse(0x0008, static_cast<uint16_t>(y), static_cast<uint16_t>(y + height - 1));
}

void timer_isr(IntFrame& frame) {
    tick_count = tick_count + 1;
    if (pointer_present) {
        Regs r;
        r.ax = 0x0003;
        int86(0x33, r);
        pointer_buttons = r.bx;
        if (static_cast<int16_t>(r.cx) != pointer_x || static_cast<int16_t>(r.dx) != pointer_y) {
            pointer_x = static_cast<int16_t>(r.cx);
            pointer_y = static_cast<int16_t>(r.dx);
            if (pointer_hidden == -1) {
                pointer_erase(shown_page);
                pointer_draw();
            }
        }
    }
    chain_intr(previous_timer_isr, frame);
}
