#include "platform/vga/dac.h"

namespace kt::vga {

// The 64 colours the BIOS loads on a mode set, repeated over all 256: index
// bits 0-2 are full blue, green, red (2/3 intensity), bits 3-5 the 1/3 parts.
void Dac::load_default() {
    for (int i = 0; i < 256; ++i) {
        const int c = i & 0x3F;
        const auto level = [c](int strong, int weak) {
            return static_cast<uint8_t>(((c >> strong) & 1) * 42 + ((c >> weak) & 1) * 21);
        };
        rgb[i * 3 + 0] = level(2, 5);
        rgb[i * 3 + 1] = level(1, 4);
        rgb[i * 3 + 2] = level(0, 3);
    }
    pel_mask = 0xFF;
    write_index = read_index = component = 0;
    reading = false;
}

void Dac::set_write_index(uint8_t value) {
    write_index = value;
    component = 0;
    reading = false;
}

void Dac::set_read_index(uint8_t value) {
    read_index = value;
    component = 0;
    reading = true;
}

void Dac::write_data(uint8_t value) {
    staged[component] = value & 0x3F;
    if (++component < 3) return;
    component = 0;
    for (int i = 0; i < 3; ++i) rgb[write_index * 3 + i] = staged[i];
    ++write_index;  // wraps after register 255
}

uint8_t Dac::read_data() {
    const uint8_t value = rgb[read_index * 3 + component];
    if (++component == 3) {
        component = 0;
        ++read_index;
    }
    return value;
}

}  // namespace kt::vga
