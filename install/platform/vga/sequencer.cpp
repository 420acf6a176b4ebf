/*
 * Keeps the registers and refreshes the plane lanes after each load or accepted write.
 */
#include "platform/vga/sequencer.h"

#include "platform/vga/lanes.h"

namespace kt::vga {

void Sequencer::load(const std::array<uint8_t, COUNT>& values) {
    regs = values;
    derive();
}

void Sequencer::write(uint8_t value) {
    if (index >= COUNT) return;
    regs[index] = value;
    derive();
}

uint8_t Sequencer::read() const { return index < COUNT ? regs[index] : 0; }

// A map mask of 0x05 gives 0x00FF00FF: planes 0 and 2.
void Sequencer::derive() { write_planes = lanes(regs[MAP_MASK] & 0x0F); }

}  // namespace kt::vga
