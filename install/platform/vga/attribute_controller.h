// Attribute controller (port 3C0h written as index then data, 3C1h read):
// maps a pixel's colour index 0-15 to a DAC register. Its flip-flop is reset
// by a read of 3DAh. While the address register's bit 5 (palette address
// source) is clear the chip gives the palette to the CPU and the monitor
// shows only the border colour; the video BIOS sets the bit again.
#pragma once

#include <array>
#include <cstdint>

namespace kt::vga {

struct AttributeController {
    static constexpr uint8_t MODE_CONTROL = 0x10;
    static constexpr uint8_t OVERSCAN = 0x11;
    static constexpr uint8_t PLANE_ENABLE = 0x12;
    static constexpr uint8_t COLOUR_SELECT = 0x14;
    static constexpr uint8_t PALETTE_SOURCE = 0x20;  // bit of the address register
    static constexpr int COUNT = 0x15;

    std::array<uint8_t, COUNT> regs{};
    uint8_t address = PALETTE_SOURCE;  // index in bits 0-4, palette source in bit 5
    bool data_next = false;            // the flip-flop: the next 3C0h write is data

    void load(const std::array<uint8_t, COUNT>& values);
    void write(uint8_t value);  // 3C0h
    uint8_t read() const;       // 3C1h
    bool shows_picture() const { return (address & PALETTE_SOURCE) != 0; }
    // The DAC register that colour index `colour` (0-15) is shown in.
    uint8_t dac_index(uint8_t colour) const;
};

}  // namespace kt::vga
