/*
 * Brings the toolkit to a known start by ending any press, replacing the machine and only then
 * opening the display, and fills or reads whole pages for comparison.
 */
#include "gfx_fixture.h"

namespace gfx_test {

void forget_press() {
    layers = nullptr;
    pointer_dispatch(0, -1, -1);
    pointer_dispatch(1, -1, -1);
    pointer_dispatch(0, -1, -1);
}

void open_display(bool mouse) {
    forget_press();
    reset_machine(mouse);
    set_toolkit_colours();
    idle_hooks = nullptr;
    graphics_open();
    // Drops the calls made while opening, so a test sees only later ones.
    machine().mouse_calls.clear();
}

std::vector<uint8_t> page_pixels(uint16_t page) {
    std::vector<uint8_t> out(640 * 350);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) out[static_cast<size_t>(y * 640 + x)] = pixel(page, x, y);
    return out;
}

uint8_t stripe_colour(int x) { return static_cast<uint8_t>((x * 7 + 3) % 16); }

void stripe_page() {
    // 7 and 16 share no factor, so any 16 neighbouring columns show all 16 colours: 3, 10, 1, 8
    // and so on.
    for (int16_t x = 0; x < 640; ++x) fill_rect(x, 0, 1, 350, stripe_colour(x));
}

}  // namespace gfx_test
