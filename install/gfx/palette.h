// The installer's 16 colours as the DAC takes them: 6-bit red, green, blue
// by colour index. Reds, greys, greens, then the black, yellow, green, red,
// blue and white the screens pick out. The toolkit loads them into the DAC;
// the picture converter (tools/imgconv) matches colours to them, and the
// pictures' generators (assets/palette_png.py) read them from this table,
// one colour per row.
#pragma once

#include <cstdint>

inline constexpr int PALETTE_COLOURS = 16;

inline constexpr uint8_t installer_palette[PALETTE_COLOURS][3] = {
    {19, 0, 0},
    {27, 0, 0},
    {36, 0, 0},
    {45, 0, 0},
    {15, 15, 15},
    {25, 25, 25},
    {36, 36, 36},
    {47, 47, 47},
    {0, 30, 22},
    {0, 43, 32},
    {0, 0, 0},
    {63, 63, 0},
    {0, 52, 0},
    {63, 0, 0},
    {0, 0, 63},
    {63, 63, 63},
};
