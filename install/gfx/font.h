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
// Transparent text where the screen bytes it covers (whole bytes, from
// x's to the one holding its last pixel) show two solid colours side by
// side, `left` on the pixel columns before `split` and `right` from it on
// (a bar filled up to there): the picture draw_text with background 255
// gives there, drawn mostly in runs.
void draw_text_over(const char* text, int16_t x, int16_t y, uint16_t max_count, uint8_t colour,
                    uint8_t left, int16_t split, uint8_t right);
void draw_inverse_char(uint8_t ch, int16_t x, int16_t y, uint8_t colour,
                       uint8_t background);
void format_thousands(char* buffer, int32_t value);
