// Small helpers that drive the chip the way a DOS program does: registers
// through their index and data ports, plane bytes through the map mask.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/vga.h"

namespace vga_test {

using Planes = std::array<uint8_t, 4>;

inline void gc(kt::Vga& v, uint8_t index, uint8_t value) {
    v.out(0x3CE, index);
    v.out(0x3CF, value);
}

inline void seq(kt::Vga& v, uint8_t index, uint8_t value) {
    v.out(0x3C4, index);
    v.out(0x3C5, value);
}

inline void crtc(kt::Vga& v, uint8_t index, uint8_t value) {
    v.out(0x3D4, index);
    v.out(0x3D5, value);
}

// Every register back to the state a plain CPU write needs: write mode 0,
// no set/reset, no rotation or function, all bits, all planes.
inline void plain(kt::Vga& v) {
    for (uint8_t i = 0; i <= 5; ++i) gc(v, i, 0);
    gc(v, 7, 0x0F);
    gc(v, 8, 0xFF);
    seq(v, 2, 0x0F);
}

// Stores raw bytes into the four planes at `offset`, one plane at a time.
inline void put(kt::Vga& v, uint16_t offset, const Planes& bytes) {
    plain(v);
    for (int p = 0; p < 4; ++p) {
        seq(v, 2, static_cast<uint8_t>(1 << p));
        v.write_mem(offset, bytes[p]);
    }
    seq(v, 2, 0x0F);
}

inline Planes at(const kt::Vga& v, uint16_t offset) {
    return {v.plane(0)[offset], v.plane(1)[offset], v.plane(2)[offset], v.plane(3)[offset]};
}

// A graphics-mode chip with cleared memory.
inline void graphics(kt::Vga& v) { v.set_mode(0x10); }

}  // namespace vga_test
