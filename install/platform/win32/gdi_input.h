// Window messages as the machine's input: key presses become BIOS key words
// (a printable key waits for the layout's character, which Windows sends as
// WM_CHAR right after the press), the mouse moves in picture pixels, the
// break keys and closing the window go to their handlers.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/win32/win32.h"

namespace kt::win32 {

class Window;

class HostInput {
public:
    // While messages are handed out, the machine they feed; null otherwise
    // (a message dispatched elsewhere, such as during window creation, feeds
    // nothing).
    void attach(MachineInput* in) {
        in_ = in;
        had_input_ = false;
    }
    bool had_input() const { return had_input_; }
    // Every message the host had is handled: a key whose character never came
    // (a dead key) types nothing.
    void end_of_batch();

    // True when the message was handled here.
    bool key_down(Window& window, WPARAM vk, LPARAM lparam);
    void character(WPARAM ansi_char);
    void mouse(Window& window, int x, int y, WPARAM buttons);
    void close();

private:
    void push(uint16_t word);

    MachineInput* in_ = nullptr;
    bool had_input_ = false;
    uint16_t awaiting_text_ = 0;  // scan word of a key whose character comes as WM_CHAR
    bool echo_expected_ = false;  // the key's word is pushed; its WM_CHAR is not another key
};

}  // namespace kt::win32
