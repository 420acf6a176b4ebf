// The DAC (ports 3C6h-3C9h): 256 registers of three 6-bit components, loaded
// and read three writes or reads at a time with an auto-incrementing index.
#pragma once

#include <array>
#include <cstdint>

namespace kt::vga {

struct Dac {
    std::array<uint8_t, 256 * 3> rgb{};
    uint8_t pel_mask = 0xFF;          // 3C6h, applied to every index the attribute controller gives
    uint8_t write_index = 0;          // 3C8h
    uint8_t read_index = 0;           // 3C7h (write)
    uint8_t component = 0;            // 0-2 within the current register
    bool reading = false;             // 3C7h (read) tells which index was set last
    std::array<uint8_t, 3> staged{};  // a register changes once all three arrive

    void load_default();
    void set_write_index(uint8_t value);
    void set_read_index(uint8_t value);
    void write_data(uint8_t value);  // 3C9h
    uint8_t read_data();             // 3C9h
    uint8_t state() const { return reading ? 0x03 : 0x00; }
};

}  // namespace kt::vga
