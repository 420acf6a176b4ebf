// Keys, the per-screen key table, one turn of the event loop and the break
// and critical-error handlers.
#include "gfx/input.h"
#include "gfx/interrupts.h"
#include "gfx/widgets.h"
#include "platform/pc.h"
#include "spine/screen_numbers.h"

uint16_t last_key_char = 0, last_key_scan = 0;
IdleHook* idle_hooks = nullptr;

namespace {

struct KeyEntry {
    KeyAction action;
    int16_t arg;
};

// The current screen's key actions, by scan code.
KeyEntry key_map[256];

}  // namespace

uint16_t read_key() {
    Regs r;
    r.ax = 0x1100;
    int86(0x16, r);
    if (r.flags & FLAG_ZERO) return 0;
    r = Regs{};
    r.ax = 0x1000;
    int86(0x16, r);
    return r.ax;
}

void install_keys(const KeyBinding* list) {
    for (KeyEntry& entry : key_map) entry = {nullptr, 0};
    for (; list->scan != 0; ++list) key_map[list->scan] = {list->action, list->arg};
}

void event_turn() {
    uint16_t buttons = pointer_buttons;
    int16_t x = pointer_x;
    int16_t y = pointer_y;
    pointer_dispatch(buttons, x, y);
    for (uint16_t key = read_key(); key != 0; key = read_key()) {
        last_key_char = key & 0xFF;
        last_key_scan = key >> 8;
        const KeyEntry& entry = key_map[last_key_scan];
        if (entry.action) entry.action(entry.arg);
    }
    for (IdleHook* hook = idle_hooks; hook; hook = hook->next) hook->run();
}

void break_isr(IntFrame&) { screen_result = RESULT_BREAK; }

// Ignore: the DOS call that met the error returns to its caller.
void critical_error_isr(IntFrame& frame) { frame.r.ax = static_cast<uint16_t>(frame.r.ax & 0xFF00); }
