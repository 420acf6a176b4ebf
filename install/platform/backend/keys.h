// The keys of the extended PC keyboard as BIOS key words (scan code in the
// high byte, character in the low byte), by name. One table serves the
// headless input script and the window back ends, whose host key presses
// all go through key_action() below.
//
// Grey cursor and editing keys carry E0h as their character; keypad Enter
// has scan code E0h. Ctrl-C is not a key for the program: a back end raises
// it with MachineInput::ctrl_c() (push_key(2E03h) does the same), and
// Ctrl-Break with ctrl_break().
#pragma once

#include <cstdint>
#include <span>
#include <string>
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

// The names of the keys that are no character of their own ("Esc, Enter,
// ..., KpDot"), in the table's order, for messages and --help.
std::string key_names();

// The word a BIOS gives for typing `c` (code page 437) on a US keyboard, e.g.
// 'a' -> 1E61h, 'A' -> 1E41h, '!' -> 0221h. Characters without a key come as
// scan code 0 with the character (as the BIOS gives Alt+keypad input).
uint16_t key_word_for_char(uint8_t c);

inline uint16_t key_word(const KeyDef& key, bool shift, bool ctrl) {
    return ctrl ? key.ctrl : shift ? key.shift
                                   : key.plain;
}

// The 102nd key of international keyboards (left of Z), which the table's
// US keyboard lacks; a window maps the host's key at that place to it.
const KeyDef& key_102nd();

// A key pressed at the host's keyboard, as a window back end sees it: the
// PC key at the place pressed (the host's own table finds it) and what the
// host says of the layout and the modifiers.
struct HostPress {
    const KeyDef* key = nullptr;  // nullptr: no PC key at that place
    char letter = 0;              // the layout's letter on the key, 'A'-'Z', else 0
    bool ctrl_break = false;      // the host's Break (Ctrl+Pause)
    bool shift = false;
    bool ctrl = false;      // Ctrl held, AltGr not counted
    bool left_alt = false;  // left Alt held
    bool alt = false;       // either Alt held, AltGr counted
    bool num_lock = false;
};

enum class KeyKind {
    none,        // no PC key, or a combination the machine ignores
    word,        // type `word` into the BIOS buffer
    text,        // the layout's character follows as text; `word` holds the key's scan code
    ctrl_c,      // to INT 23h
    ctrl_break,  // to INT 1Bh
    fullscreen,  // the window's own key, Alt+Enter
};

struct KeyAction {
    KeyKind kind = KeyKind::none;
    uint16_t word = 0;
    bool operator==(const KeyAction&) const = default;
};

// What a press means to the machine. A printable key of the main block
// waits for the layout's character (KeyKind::text), Ctrl with a letter gives
// that letter's control character wherever the layout puts it, Num Lock
// off turns the keypad digits into cursor keys, and the machine's programs
// bind no Alt keys.
KeyAction key_action(const HostPress& press);

// A key press whose character came as text: the word for it.
inline uint16_t text_word(uint16_t scan_word, uint8_t cp437_char) {
    return static_cast<uint16_t>((scan_word & 0xFF00) | cp437_char);
}

}  // namespace kt
