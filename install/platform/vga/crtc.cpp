#include "platform/vga/crtc.h"

namespace kt::vga {

void Crtc::load(const std::array<uint8_t, COUNT>& values) { regs = values; }

bool Crtc::write(uint8_t value) {
    if (index >= COUNT) return false;
    const bool moves = (index == START_HIGH || index == START_LOW) && regs[index] != value;
    regs[index] = value;
    return moves;
}

uint8_t Crtc::read() const { return index < COUNT ? regs[index] : 0; }

}  // namespace kt::vga
