// A small PC behind the platform services the toolkit calls: a real kt::Vga
// for video memory and ports, a mouse and a key buffer under the test's
// control, and the interrupt vectors. It records every mouse-driver call.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/pc.h"
#include "platform/vga/vga.h"

namespace gfx_test {

struct FakeMachine {
    kt::Vga vga;
    bool mouse_driver = true;
    int16_t mouse_x = 320, mouse_y = 175;
    uint16_t mouse_buttons = 0;
    int16_t limit_left = 0, limit_right = 639, limit_top = 0, limit_bottom = 349;
    std::vector<uint16_t> mouse_calls;  // AX of every INT 33h
    std::deque<uint16_t> keys;          // BIOS key words waiting
    isr_t vectors[256] = {};
    int bios_ticks = 0;         // the handler timer_isr chains to
    uint32_t status_reads = 0;  // reads of 3DAh; the retrace bit follows them
    // A timer interrupt delivered inside the retrace wait, at this read of
    // 3DAh (0 for none), as the virtual PC delivers ticks there.
    uint32_t tick_at_status_read = 0;
};

FakeMachine& machine();
// A machine as after power-on, with the mouse driver present or not.
void reset_machine(bool mouse = true);
// One INT 08h through the installed vector.
void timer_tick();
// Moves the mouse and lets one timer interrupt sample it.
void move_mouse(int16_t x, int16_t y, uint16_t buttons = 0);

// Video memory as the tests read it: a page's pixel and a plane byte.
uint8_t pixel(uint16_t page, int x, int y);
uint8_t plane_byte(int plane, uint16_t page, uint16_t offset);

}  // namespace gfx_test
