// Text in the 8x8 font, drawn with latched solid-colour writes.
#include <cstdio>
#include <cstring>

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

// How many of the text's characters are drawn: up to max_count or its end.
uint16_t shown_length(const char* text, uint16_t max_count) {
    uint16_t length = 0;
    while (length < max_count && text[length] != '\0') ++length;
    return length;
}

// The text's rows as bytes, when they fit one screen row (so that no two
// rows overlap and the order of their writes does not matter).
struct TextRows {
    uint8_t bytes[8][80];
    uint16_t count;  // bytes in each row
};

// The eight rows of one glyph side by side, row r in byte r, so that a
// shift works on all of them at once: `keep` holds, in every row, the bits
// a right shift by s leaves of the glyph itself.
uint64_t glyph_rows(uint8_t ch) {
    uint64_t rows;
    std::memcpy(&rows, glyphs[ch], sizeof rows);
    return rows;
}

uint64_t shifted_rows(uint64_t previous, uint64_t current, int s, uint64_t keep) {
    return ((current >> s) & keep) | ((previous << (8 - s)) & ~keep);
}

void put_column(TextRows& rows, uint16_t column, uint64_t bytes) {
    uint8_t row_bytes[8];
    std::memcpy(row_bytes, &bytes, sizeof row_bytes);
    for (int r = 0; r < 8; ++r) rows.bytes[r][column] = row_bytes[r];
}

bool text_rows(const char* text, uint16_t max_count, int s, TextRows& rows) {
    uint16_t length = shown_length(text, max_count < 80 ? max_count : 80);
    if (length + (s != 0) > 80 || (length < max_count && text[length] != '\0')) return false;
    const uint64_t keep = 0x0101010101010101u * (0xFFu >> s);
    uint64_t previous = 0;
    for (uint16_t i = 0; i < length; ++i) {
        uint64_t current = glyph_rows(static_cast<uint8_t>(text[i]));
        put_column(rows, i, shifted_rows(previous, current, s, keep));
        previous = current;
    }
    rows.count = length;
    if (s != 0) put_column(rows, rows.count++, shifted_rows(previous, 0, s, keep));
    return true;
}

// Columns [first, first + count) of the rows over a solid background: every
// byte is written over the same latches, the background's swatch, so they
// are loaded once and each row goes out as one run.
void rows_over(const TextRows& rows, uint16_t offset, int16_t first, int16_t count, uint8_t background) {
    if (count <= 0) return;
    (void)vram_read(draw_page, static_cast<uint16_t>(SWATCH_OFFSET + background));
    for (int r = 0; r < 8; ++r)
        vram_copy(draw_page, static_cast<uint16_t>(offset + r * 80 + first), rows.bytes[r] + first,
                  static_cast<uint16_t>(count));
}

}  // namespace

void draw_text(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour,
               uint8_t background) {
    begin_solid(colour);
    int s = x & 7;
    uint16_t offset = screen_offset(x, y);
    TextRows rows;
    if (background != 255 && text_rows(text, max_count, s, rows)) {
        rows_over(rows, offset, 0, static_cast<int16_t>(rows.count), background);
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

void draw_text_split(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour, uint8_t left,
                     int16_t split, uint8_t right) {
    int s = x & 7;
    TextRows rows;
    if (!text_rows(text, max_count, s, rows)) return draw_text(text, x, y, max_count, colour, 255);
    uint16_t offset = screen_offset(x, y);
    const int16_t count = static_cast<int16_t>(rows.count);
    // Byte columns wholly left of the split, then the one it falls inside.
    const int16_t split_column = static_cast<int16_t>(split / 8 - x / 8);
    const int16_t whole_left = split_column < 0 ? 0 : split_column > count ? count
                                                                           : split_column;
    const bool mixed = (split & 7) != 0 && split_column >= 0 && split_column < count;
    if (mixed) {
        // The split byte's two colours first, over the latches of the left
        // one, then its glyph pixels over what that left.
        begin_solid(right);
        (void)vram_read(draw_page, static_cast<uint16_t>(SWATCH_OFFSET + left));
        for (int r = 0; r < 8; ++r)
            vram_write(draw_page, static_cast<uint16_t>(offset + r * 80 + whole_left),
                       static_cast<uint8_t>(0xFF >> (split & 7)));
        set_gc(GC_SET_RESET, colour);
        for (int r = 0; r < 8; ++r)
            latched_write(static_cast<uint16_t>(offset + r * 80 + whole_left), rows.bytes[r][whole_left], 255);
    } else {
        begin_solid(colour);
    }
    rows_over(rows, offset, 0, whole_left, left);
    const int16_t first_right = static_cast<int16_t>(whole_left + (mixed ? 1 : 0));
    rows_over(rows, offset, first_right, static_cast<int16_t>(count - first_right), right);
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
