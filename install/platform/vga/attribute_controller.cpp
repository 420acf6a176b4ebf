/*
 * Port writes alternate between setting the address and storing into the register it names, with
 * data_next carrying the phase across calls; reads leave that phase alone.
 */
#include "platform/vga/attribute_controller.h"

namespace kt::vga {

void AttributeController::load(const std::array<uint8_t, COUNT>& values) {
    regs = values;
    address = PALETTE_SOURCE;
    data_next = false;
}

void AttributeController::write(uint8_t value) {
    data_next = !data_next;
    if (data_next) {
        address = value & 0x3F;
        return;
    }
    const uint8_t index = address & 0x1F;
    if (index >= COUNT) return;
    // The palette registers are 6 bits wide.
    regs[index] = index < 16 ? (value & 0x3F) : value;
}

uint8_t AttributeController::read() const {
    const uint8_t index = address & 0x1F;
    return index < COUNT ? regs[index] : 0;
}

uint8_t AttributeController::dac_index(uint8_t colour) const {
    // Disabled planes drop out of the colour before the palette lookup. With entry 0x3F and colour
    // select 0x04, the result is 0x40 | 0x3F = 0x7F.
    const uint8_t entry = regs[colour & regs[PLANE_ENABLE] & 0x0F] & 0x3F;
    // Colour select bits 2-3 supply DAC index bits 6-7.
    return static_cast<uint8_t>(entry | (regs[COLOUR_SELECT] & 0x0C) << 4);
}

}  // namespace kt::vga
