// CRT controller (ports 3D4h/3D5h): the start address picks the page the
// monitor scans; the other registers are kept so they read back.
#pragma once

#include <array>
#include <cstdint>

namespace kt::vga {

struct Crtc {
    static constexpr uint8_t START_HIGH = 0x0C;
    static constexpr uint8_t START_LOW = 0x0D;
    static constexpr int COUNT = 0x19;

    std::array<uint8_t, COUNT> regs{};
    uint8_t index = 0;  // as last written to 3D4h

    void load(const std::array<uint8_t, COUNT>& values);
    void write(uint8_t value);  // 3D5h
    uint8_t read() const;       // 3D5h
    uint16_t start_address() const {
        return static_cast<uint16_t>(regs[START_HIGH] << 8 | regs[START_LOW]);
    }
};

}  // namespace kt::vga
