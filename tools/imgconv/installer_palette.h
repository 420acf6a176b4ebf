// The installer's 16 colours as 6-bit DAC values, for matching PNG colours.
#pragma once

#include <cstdint>

namespace imgconv {

inline constexpr uint8_t installer_palette[16][3] = {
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

// 6-bit DAC value to 8-bit, as a monitor shows it.
inline uint8_t dac_to_8bit(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

}  // namespace imgconv
