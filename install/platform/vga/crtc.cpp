/*
 * Plain register storage: with an index of COUNT or above, writes are dropped and reads give 0.
 */
#include "platform/vga/crtc.h"

namespace kt::vga {

void Crtc::load(const std::array<uint8_t, COUNT>& values) { regs = values; }

void Crtc::write(uint8_t value) {
    if (index < COUNT) regs[index] = value;
}

uint8_t Crtc::read() const { return index < COUNT ? regs[index] : 0; }

}  // namespace kt::vga
