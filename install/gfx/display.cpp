// Graphics mode, the palette, the two display pages and the page flip.
#include "gfx/display.h"

#include "gfx/input.h"
#include "gfx/interrupts.h"
#include "gfx/palette.h"
#include "gfx/vga_regs.h"

uint16_t draw_page = PAGE0_SEGMENT;
uint16_t shown_page = PAGE0_SEGMENT;

uint8_t text_colour, text_bg;
uint8_t shade_top, shade_left, shade_right, shade_bottom;

void set_toolkit_colours() {
    text_colour = 15;
    text_bg = 8;
    shade_top = 7;
    shade_left = 6;
    shade_right = 5;
    shade_bottom = 4;
}

namespace {

// Attribute palette registers 0-15 map straight to the DAC; the 17th byte is
// the border colour.
const uint8_t palette_registers[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// Vectors as they were before graphics_open, put back by graphics_close.
isr_t saved_timer, saved_critical, saved_ctrl_c, saved_ctrl_break;
// Only vectors that were really taken over are put back.
bool handlers_installed = false;

void load_palette() {
    Regs r;
    r.ax = 0x1002;
    int86x(0x10, r, const_cast<uint8_t*>(palette_registers));
    r = Regs{};
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = PALETTE_COLOURS;
    int86x(0x10, r, const_cast<uint8_t*>(&installer_palette[0][0]));
}

// Eight pixels of each colour in the unseen part of both pages; text with a
// solid background loads the latches from them.
void write_swatches() {
    set_gc(GC_BIT_MASK, 0xFF);
    set_write_mode(2);
    static const uint8_t colours[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (uint16_t page : display_pages) vram_copy(page, SWATCH_OFFSET, colours, sizeof colours);
    end_drawing();
}

void install_handlers() {
    saved_timer = dos_getvect(0x08);
    saved_critical = dos_getvect(0x24);
    saved_ctrl_c = dos_getvect(0x23);
    saved_ctrl_break = dos_getvect(0x1B);
    previous_timer_isr = saved_timer;
    dos_setvect(0x08, timer_isr);
    dos_setvect(0x24, critical_error_isr);
    dos_setvect(0x23, break_isr);
    dos_setvect(0x1B, break_isr);
    handlers_installed = true;
}

void wait_for_retrace() {
    while (inp(INPUT_STATUS) & 0x08) {
    }
    while (!(inp(INPUT_STATUS) & 0x08)) {
    }
}

}  // namespace

void graphics_open() {
    draw_page = PAGE0_SEGMENT;
    shown_page = PAGE0_SEGMENT;
    tick_count = 0;
    Regs r;
    r.ax = 0x0010;
    int86(0x10, r);
    load_palette();
    pointer_init();
    if (pointer_present) pointer_load();
    write_swatches();
    install_handlers();
}

void graphics_close() {
    Regs r;
    r.ax = 0x0003;
    int86(0x10, r);
    if (!handlers_installed) return;
    dos_setvect(0x08, saved_timer);
    dos_setvect(0x24, saved_critical);
    dos_setvect(0x23, saved_ctrl_c);
    dos_setvect(0x1B, saved_ctrl_break);
    handlers_installed = false;
}

void flip_page() {
    shown_page = draw_page;
    if (pointer_present) {
        pointer_hidden = static_cast<int8_t>(pointer_hidden + 1);
        if (pointer_hidden <= 0) pointer_draw();
    }
    uint16_t start = shown_page == PAGE0_SEGMENT ? 0x0000 : 0x8000;
    outpw(CRTC_INDEX, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
    outpw(CRTC_INDEX, static_cast<uint16_t>((start & 0x00FF) << 8 | 0x0D));
    draw_page = shown_page == PAGE0_SEGMENT ? PAGE1_SEGMENT : PAGE0_SEGMENT;
    wait_for_retrace();
    if (pointer_present) {
        pointer_hidden = static_cast<int8_t>(pointer_hidden - 1);
        if (pointer_hidden < 0) pointer_erase(draw_page);
    }
}
