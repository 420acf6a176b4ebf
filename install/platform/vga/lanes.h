// The chip moves a byte to all four planes at once; these helpers put the
// planes side by side in one 32-bit word, plane p in bits 8p to 8p+7.
#pragma once

#include <cstdint>

namespace kt::vga {

// The same byte in every plane.
constexpr uint32_t spread(uint8_t byte) { return byte * 0x01010101u; }

// FFh in the lane of every plane whose bit is set in the low four bits.
constexpr uint32_t lanes(uint8_t plane_bits) {
    // The multiply moves bit p to bit 8p (no two products overlap), the
    // second one fills each lane from its low bit.
    return ((plane_bits & 0x0Fu) * 0x00204081u & 0x01010101u) * 0xFFu;
}

constexpr uint8_t lane(uint32_t word, int plane) {
    return static_cast<uint8_t>(word >> (8 * plane));
}

// The data rotator: a right rotation by 0-7 bits.
constexpr uint8_t rotate_right(uint8_t byte, unsigned count) {
    count &= 7;
    return static_cast<uint8_t>((byte >> count) | (byte << ((8 - count) & 7)));
}

}  // namespace kt::vga
