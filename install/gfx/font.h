// The 8x8 code page 437 font and the text primitives.
#pragma once

#include <cstdint>

struct Font {
    int16_t char_width;
    int16_t line_height;
};

extern const uint8_t glyphs[256][8];
extern const Font font8x8;

void draw_text(const char* text, int16_t x, int16_t y, uint16_t max_count,
               uint8_t colour, uint8_t background);
// Text over a background of two colours side by side (a bar filled up to
// `split`), drawn whole bytes at a time like draw_text with a background:
// from x's byte to the one holding its last pixel every pixel is `colour`
// on the glyphs, else `left` before column `split` and `right` from it on.
// Text longer than a screen row is drawn transparently.
void draw_text_split(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour,
                     uint8_t left, int16_t split, uint8_t right);
void draw_inverse_char(uint8_t ch, int16_t x, int16_t y, uint8_t colour,
                       uint8_t background);
void format_thousands(char* buffer, int32_t value);
