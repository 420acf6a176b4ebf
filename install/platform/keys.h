// The keys of the extended PC keyboard as BIOS key words (scan code in the
// high byte, character in the low byte), by name. One table serves the
// headless input script and the window back end's key translation.
//
// Grey cursor and editing keys carry E0h as their character; keypad Enter
// has scan code E0h. Ctrl-C is not a key for the program: a back end raises
// it with MachineInput::ctrl_c() (push_key(2E03h) does the same), and
// Ctrl-Break with ctrl_break().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kt {

struct KeyDef {
    const char* name;  // "Enter", "F1", "KpEnter", or the key's own character ("a", "1", "-")
    uint16_t plain;    // key word without modifiers
    uint16_t shift;    // with Shift (or Caps Lock for letters)
    uint16_t ctrl;     // with Ctrl; 0 when the BIOS gives no word
};

std::span<const KeyDef> key_table();

// Looks a key up by its name, ignoring case ("enter", "PgDn").
const KeyDef* find_key(std::string_view name);

// The word a BIOS gives for typing `c` (code page 437) on a US keyboard, e.g.
// 'a' -> 1E61h, 'A' -> 1E41h, '!' -> 0221h. Characters without a key come as
// scan code 0 with the character (as the BIOS gives Alt+keypad input).
uint16_t key_word_for_char(uint8_t c);

inline uint16_t key_word(const KeyDef& key, bool shift, bool ctrl) {
    return ctrl ? key.ctrl : shift ? key.shift
                                   : key.plain;
}

}  // namespace kt
