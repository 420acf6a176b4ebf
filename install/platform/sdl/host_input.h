// Host events as the machine's input: key presses become BIOS key words
// (a printable key waits for the layout's character, which the host sends
// as text right after the press), the mouse moves in picture pixels, the
// break keys and closing the window go to their handlers.
#pragma once

#include <SDL_events.h>

#include <cstdint>

#include "platform/backend/backend.h"

namespace kt::sdl {

class Window;

class HostInput {
public:
    explicit HostInput(Window& window) : window_(window) {}

    // True when the event was input for the machine.
    bool handle(const SDL_Event& event, MachineInput& in);
    // All events the host had are handled: a key whose character never came
    // (a dead key, an unfinished composition) types nothing.
    void end_of_batch();

private:
    bool key_down(const SDL_Keysym& key, MachineInput& in);
    bool text(const char* utf8, MachineInput& in);
    bool mouse(int x, int y, MachineInput& in);
    void set_button(uint8_t sdl_button, bool down);

    Window& window_;
    uint16_t awaiting_text_ = 0;  // scan word of a key whose character comes as text
    bool echo_expected_ = false;  // a keypad key's character will come as text again
    uint16_t buttons_ = 0;        // bit 0 left, bit 1 right, bit 2 middle
};

}  // namespace kt::sdl
