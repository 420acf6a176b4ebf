// Sequencer (ports 3C4h/3C5h): of its registers only the map mask changes
// what a CPU write does; the rest are kept so they read back as written.
#pragma once

#include <array>
#include <cstdint>

namespace kt::vga {

struct Sequencer {
    static constexpr uint8_t MAP_MASK = 0x02;
    static constexpr int COUNT = 5;

    std::array<uint8_t, COUNT> regs{};
    uint8_t index = 0;          // as last written to 3C4h; data to a missing register is dropped
    uint32_t write_planes = 0;  // map mask as byte lanes, derived on every write

    void load(const std::array<uint8_t, COUNT>& values);
    void write(uint8_t value);  // 3C5h
    uint8_t read() const;       // 3C5h

private:
    void derive();
};

}  // namespace kt::vga
