// Window messages as the machine's input: key presses become BIOS key words
// (a printable key waits for the layout's character, which Windows sends as
// WM_CHAR right after the press), the mouse moves in picture pixels, the
// break keys and the user's closing of the window go to their handlers,
// and another program's or the session's request to end is the host's
// request (host_signals.h).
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
    // nothing). `waiting`: they are handed out inside one of the program's
    // waits.
    void attach(MachineInput* in, bool waiting) {
        in_ = in;
        waiting_ = waiting;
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
    // The user closes the window (its close box, Alt+F4): the user's
    // Ctrl-Break.
    void close();
    // Windows asks the program to end (WM_CLOSE from another program,
    // WM_QUERYENDSESSION): taken at the program's next wait. `at_once` (the
    // session ends as soon as the message is answered): ended here when
    // this is a wait already.
    void end(bool at_once);

private:
    void push(uint16_t word);

    MachineInput* in_ = nullptr;
    bool waiting_ = false;
    bool had_input_ = false;
    uint16_t awaiting_text_ = 0;  // scan word of a key whose character comes as WM_CHAR
    bool echo_expected_ = false;  // the key's word is pushed; its WM_CHAR is not another key
};

}  // namespace kt::win32
