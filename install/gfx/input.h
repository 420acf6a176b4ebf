// Mouse pointer, keyboard table and the event loop.
#pragma once

#include <cstdint>

using KeyAction = void (*)(int16_t arg);

struct KeyBinding {
    uint8_t scan;
    KeyAction action;
    int16_t arg;
};

struct IdleHook {
    IdleHook* next;
    void (*run)();
};

extern volatile uint32_t tick_count;
extern volatile int16_t pointer_x, pointer_y;
extern volatile uint16_t pointer_buttons;
extern uint16_t pointer_present;
extern volatile int8_t pointer_hidden;
extern uint16_t last_key_char, last_key_scan;
extern IdleHook* idle_hooks;

// The answer of the current screen or dialog, a ScreenResult
// (spine/screen_numbers.h), which every wait runs event_turn for (during the
// installation any answer but RESULT_PENDING is an abort). Written by the
// break handlers too, so every wait reads it from memory.
extern volatile int16_t screen_result;
// A key or widget action that answers the screen with `value`.
void set_result(int16_t value);

void pointer_init();
void pointer_load();
void pointer_draw();
void pointer_erase(uint16_t page);
void set_pointer_limits(int16_t x, int16_t y, int16_t width, int16_t height);
uint16_t read_key();
void install_keys(const KeyBinding* list);
void event_turn();
