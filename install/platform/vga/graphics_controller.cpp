/*
 * Stores the registers and, after each load or accepted write, recomputes the derived fields from
 * the whole set, so a memory access never sees stale ones.
 */
#include "platform/vga/graphics_controller.h"

#include "platform/vga/lanes.h"

namespace kt::vga {

void GraphicsController::load(const std::array<uint8_t, COUNT>& values) {
    regs = values;
    derive();
}

void GraphicsController::write(uint8_t value) {
    if (index >= COUNT) return;
    regs[index] = value;
    derive();
}

uint8_t GraphicsController::read() const { return index < COUNT ? regs[index] : 0; }

void GraphicsController::derive() {
    set_reset = lanes(regs[SET_RESET]);
    enable_set_reset = lanes(regs[ENABLE_SET_RESET]);
    compare = lanes(regs[COLOUR_COMPARE]);
    care = lanes(regs[COLOUR_DONT_CARE]);
    bit_mask = spread(regs[BIT_MASK]);
    // Must follow the two assignments it combines.
    fixed = set_reset & enable_set_reset;
    // One register feeds both fields: 0x1A gives a rotate count of 2 and function 3, XOR.
    rotate = regs[DATA_ROTATE] & 0x07;
    function = static_cast<Function>((regs[DATA_ROTATE] >> 3) & 0x03);
    write_mode = regs[MODE] & 0x03;
    read_mode = (regs[MODE] >> 3) & 0x01;
    read_plane = regs[READ_MAP_SELECT] & 0x03;
}

}  // namespace kt::vga
