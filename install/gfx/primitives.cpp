// Rectangles, bevel frames and boxes, pictures and the tiled background.
#include "gfx/display.h"
#include "gfx/vga_regs.h"
#include "gfx/widgets.h"

namespace {

// Pixel positions within a byte are taken as x & 7, which is x mod 8 on the
// screen and keeps the mask tables' indexes in range whatever x is.
// Pixels from x mod 8 to the right end of the first byte, and from the left
// end to (x + width - 1) mod 8 of the last.
const uint8_t left_masks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t right_masks[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// A run of whole bytes in the current solid colour. With the bit mask and
// the byte both FFh every pixel takes the set/reset colour and the latches
// play no part, so the bytes need no read ahead of them: one fill.
void solid_run(uint16_t offset, int16_t bytes) {
    if (bytes > 0) vram_fill(draw_page, offset, 0xFF, static_cast<uint16_t>(bytes));
}

}  // namespace

void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
    int16_t n = static_cast<int16_t>(((x & 7) + width + 7) / 8);
    uint8_t left = left_masks[x & 7];
    uint8_t right = right_masks[(x + width - 1) & 7];
    uint16_t offset = screen_offset(x, y);
    begin_solid(colour);
    for (int16_t row = 0; row < height; ++row, offset = static_cast<uint16_t>(offset + 80)) {
        if (n == 1) {
            solid_byte(draw_page, offset, left & right);
            continue;
        }
        solid_byte(draw_page, offset, left);
        solid_run(static_cast<uint16_t>(offset + 1), static_cast<int16_t>(n - 2));
        solid_byte(draw_page, static_cast<uint16_t>(offset + n - 1), right);
    }
    end_drawing();
}

void bevel_frame(int16_t x, int16_t y, int16_t width, int16_t height,
                 uint8_t top, uint8_t left, uint8_t right, uint8_t bottom) {
    int16_t bytes = static_cast<int16_t>(width / 8);
    uint16_t first = screen_offset(x, y);
    uint16_t last_row = static_cast<uint16_t>(first + (height - 1) * 80);
    begin_solid(top);
    solid_run(first, bytes);
    solid_run(static_cast<uint16_t>(first + 80), bytes);
    set_gc(GC_SET_RESET, bottom);
    solid_run(static_cast<uint16_t>(last_row - 80), bytes);
    solid_run(last_row, bytes);
    // The sides step in towards the corners: 1, 2, then 3 pixels wide.
    for (int16_t side = 0; side < 2; ++side) {
        set_gc(GC_SET_RESET, side == 0 ? left : right);
        uint16_t column = static_cast<uint16_t>(first + (side == 0 ? 0 : bytes - 1));
        for (int16_t row = 0; row < height; ++row) {
            int16_t inset = row < height - 1 - row ? row : static_cast<int16_t>(height - 1 - row);
            uint8_t mask = inset == 0 ? 0x80 : inset == 1 ? 0xC0
                                                          : 0xE0;
            if (side == 1) mask = static_cast<uint8_t>(mask == 0x80 ? 0x01 : mask == 0xC0 ? 0x03
                                                                                          : 0x07);
            solid_byte(draw_page, static_cast<uint16_t>(column + row * 80), mask);
        }
    }
    end_drawing();
}

void bevel_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill,
               uint8_t top, uint8_t left, uint8_t right, uint8_t bottom) {
    bevel_frame(x, y, width, height, top, left, right, bottom);
    fill_rect(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 2), static_cast<int16_t>(width - 6),
              static_cast<int16_t>(height - 4), fill);
}

void raised_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill) {
    bevel_box(x, y, width, height, fill, shade_top, shade_left, shade_right, shade_bottom);
}

void sunken_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill) {
    bevel_box(x, y, width, height, fill, shade_bottom, shade_right, shade_left, shade_top);
}

void state_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill, uint16_t flags) {
    if (flags & (WF_DOWN | WF_SUNKEN))
        sunken_box(x, y, width, height, fill);
    else
        raised_box(x, y, width, height, fill);
}

void blit_image(const Image* image, int16_t x, int16_t y) {
    int16_t width = static_cast<int16_t>(image_width(image));
    int16_t height = static_cast<int16_t>(image_height(image));
    int16_t row_bytes = static_cast<int16_t>((width + 15) / 16 * 2);
    // Byte column of the left edge, rounded down also for negative x.
    int16_t column = static_cast<int16_t>(x >= 0 ? x / 8 : -((-x + 7) / 8));
    int16_t skip_cols = static_cast<int16_t>(column < 0 ? -column : 0);
    int16_t skip_rows = static_cast<int16_t>(y < 0 ? -y : 0);
    int16_t cols = static_cast<int16_t>(row_bytes - skip_cols);
    if (column + row_bytes > 80) cols = static_cast<int16_t>(cols - (column + row_bytes - 80));
    int16_t rows = static_cast<int16_t>(height - skip_rows);
    if (y + height > 350) rows = static_cast<int16_t>(rows - (y + height - 350));
    if (cols <= 0 || rows <= 0) return;
    const uint8_t* planes = image_planes(image);
    uint16_t screen = static_cast<uint16_t>((y + skip_rows) * 80 + column + skip_cols);
    set_gc(GC_BIT_MASK, 0xFF);
    set_write_mode(0);
    for (int plane = 0; plane < 4; ++plane) {
        set_map_mask(static_cast<uint8_t>(1 << plane));
        const uint8_t* source = planes + (plane * height + skip_rows) * row_bytes + skip_cols;
        for (int16_t row = 0; row < rows; ++row)
            vram_copy(draw_page, static_cast<uint16_t>(screen + row * 80), source + row * row_bytes,
                      static_cast<uint16_t>(cols));
    }
    end_drawing();
}

void tile_background() {
    const int16_t tile_width = static_cast<int16_t>(image_width(background_tile));
    const int16_t tile_height = static_cast<int16_t>(image_height(background_tile));
    int16_t shift = static_cast<int16_t>(-tile_width / 4);
    for (int16_t y = 0; y < 350; y = static_cast<int16_t>(y + tile_height)) {
        for (int16_t x = shift; x < 640; x = static_cast<int16_t>(x + tile_width)) blit_image(background_tile, x, y);
        shift = static_cast<int16_t>(shift + tile_width / 4);
        if (shift > 0) shift = static_cast<int16_t>(shift - tile_width);
    }
}
