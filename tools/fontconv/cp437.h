// The Unicode character whose glyph each code page 437 code shows. Text and
// the upper half come from the virtual PC's code page table; only the
// control codes, which DOS's font draws as pictures, are listed here.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace fontconv {

inline constexpr char32_t control_pictures[32] = {
    0x0000,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,  // 00
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,  // 10
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
};

// 00h, 20h and FFh are drawn blank whatever this says.
inline char32_t glyph_character(int code) {
    if (code < 0x20) return control_pictures[code];
    if (code == 0x7F) return 0x2302;  // the house DOS's font puts at DEL
    return kt::cp437_code_point(static_cast<uint8_t>(code));
}

}  // namespace fontconv
