// Graphics controller (ports 3CEh/3CFh): how CPU bytes combine with the
// latches on the way into the planes, and how reads are formed. Everything a
// memory access needs is derived here when a register is written, so that
// each access is a short switch on the write or read mode.
#pragma once

#include <array>
#include <cstdint>

namespace kt::vga {

struct GraphicsController {
    enum : uint8_t {
        SET_RESET = 0,
        ENABLE_SET_RESET = 1,
        COLOUR_COMPARE = 2,
        DATA_ROTATE = 3,  // bits 0-2 count, bits 3-4 logical function
        READ_MAP_SELECT = 4,
        MODE = 5,  // bits 0-1 write mode, bit 3 read mode
        MISC = 6,
        COLOUR_DONT_CARE = 7,
        BIT_MASK = 8,
    };
    enum Function : uint8_t { REPLACE = 0,
                              AND = 1,
                              OR = 2,
                              XOR = 3 };
    static constexpr int COUNT = 9;

    std::array<uint8_t, COUNT> regs{};
    uint8_t index = 0;  // as last written to 3CEh

    // Derived on every register write.
    uint32_t set_reset = 0;         // FFh lanes for the set/reset colour's planes
    uint32_t enable_set_reset = 0;  // lanes that take set/reset in write mode 0
    uint32_t compare = 0;           // colour compare as lanes
    uint32_t care = 0;              // lanes that take part in a compare
    uint32_t bit_mask = 0;          // bit mask in every lane
    uint32_t fixed = 0;             // set_reset & enable_set_reset: the write mode 0 lanes fixed by set/reset
    uint8_t rotate = 0;
    Function function = REPLACE;
    uint8_t write_mode = 0;
    uint8_t read_mode = 0;
    uint8_t read_plane = 0;

    void load(const std::array<uint8_t, COUNT>& values);
    void write(uint8_t value);  // 3CFh
    uint8_t read() const;       // 3CFh

    // The logical function between data and latches.
    uint32_t combine(uint32_t data, uint32_t latches) const {
        switch (function) {
        case AND:
            return data & latches;
        case OR:
            return data | latches;
        case XOR:
            return data ^ latches;
        default:
            return data;
        }
    }

private:
    void derive();
};

}  // namespace kt::vga
