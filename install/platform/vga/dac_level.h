// A 6-bit DAC level as the monitor shows it in 8 bits: the nearest of 0-255,
// so 0 stays 0 and 63 becomes 255. Screenshots (and so the golden screens)
// and the picture tools see the installer's colours through this one rule;
// assets/palette_png.py writes the same for the pictures it draws.
#pragma once

#include <cstdint>

namespace kt {

constexpr uint8_t dac_level_8bit(uint8_t level) { return static_cast<uint8_t>((level * 255 + 31) / 63); }

}  // namespace kt
