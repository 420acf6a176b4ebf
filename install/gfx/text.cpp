// Text in the 8x8 font, drawn with latched solid-colour writes.
#include <cstdio>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/vga_regs.h"

const Font font8x8 = {8, 8};

namespace {

// Loads the latches before a glyph byte is written: from the byte itself for
// a transparent background, else from the swatch of the background colour.
void latched_write(uint16_t offset, uint8_t mask, uint8_t background) {
    uint16_t source = background == 255 ? offset : static_cast<uint16_t>(SWATCH_OFFSET + background);
    (void)vram_read(draw_page, source);
    vram_write(draw_page, offset, mask);
}

// Over a solid background every glyph byte is written over the same
// latches, the background's swatch: they are loaded once and each row of the
// text goes out as one run. `count` characters reach at most a screen row,
// so no two runs overlap.
void solid_rows(const char* text, uint16_t count, int s, uint16_t offset, uint8_t background) {
    (void)vram_read(draw_page, static_cast<uint16_t>(SWATCH_OFFSET + background));
    uint8_t row[80];
    for (int r = 0; r < 8; ++r, offset = static_cast<uint16_t>(offset + 80)) {
        uint8_t previous = 0;
        uint16_t n = 0;
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t bits = glyphs[static_cast<uint8_t>(text[i])][r];
            row[n++] = static_cast<uint8_t>((previous << 8 | bits) >> s);
            previous = bits;
        }
        if (s != 0) row[n++] = static_cast<uint8_t>(previous << (8 - s));
        vram_copy(draw_page, offset, row, n);
    }
}

}  // namespace

void draw_text(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour,
               uint8_t background) {
    begin_solid(colour);
    int s = x & 7;
    uint16_t offset = screen_offset(x, y);
    uint16_t length = 0;
    while (length < max_count && length < 80 && text[length] != '\0') ++length;
    if (background != 255 && length + (s != 0) <= 80 && (length == max_count || text[length] == '\0')) {
        solid_rows(text, length, s, offset, background);
        set_write_mode(0);
        return;
    }
    // Rows of the glyph before the current one: its tail shows in the next byte.
    uint8_t previous[8] = {};
    for (uint16_t count = 0; count < max_count && text[count] != '\0'; ++count, ++offset) {
        const uint8_t* glyph = glyphs[static_cast<uint8_t>(text[count])];
        for (int r = 0; r < 8; ++r) {
            uint16_t pair = static_cast<uint16_t>(previous[r] << 8 | glyph[r]);
            latched_write(static_cast<uint16_t>(offset + r * 80), static_cast<uint8_t>(pair >> s), background);
            previous[r] = glyph[r];
        }
    }
    if (s != 0) {
        for (int r = 0; r < 8; ++r)
            latched_write(static_cast<uint16_t>(offset + r * 80), static_cast<uint8_t>(previous[r] << (8 - s)),
                          background);
    }
    set_write_mode(0);
}

void draw_inverse_char(uint8_t ch, int16_t x, int16_t y, uint8_t colour, uint8_t background) {
    begin_solid(colour);
    int s = x & 7;
    uint16_t offset = screen_offset(x, y);
    for (int r = 0; r < 8; ++r, offset = static_cast<uint16_t>(offset + 80)) {
        uint8_t k = static_cast<uint8_t>(~glyphs[ch][r]);
        latched_write(offset, static_cast<uint8_t>(k >> s), background);
        latched_write(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(k << (8 - s)), background);
    }
    set_write_mode(0);
}

void format_thousands(char* buffer, int32_t value) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    char* out = buffer;
    for (const char* p = digits; *p != '\0'; ++p) {
        *out++ = *p;
        size_t remaining = 0;
        while (p[remaining + 1] != '\0') ++remaining;
        if (remaining > 0 && remaining % 3 == 0) *out++ = ',';
    }
    *out = '\0';
}
