// Host keys as the PC keyboard and its BIOS would give them. The host's
// scan code (a key's place on the keyboard, whatever the layout) picks a PC
// key; the PC key and the shift state give the BIOS key word, except that a
// printable key's character comes from the host's layout through its text
// input, which follows the key press.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "platform/keys.h"

namespace kt::sdl {

enum class KeyKind {
    none,        // no PC key, or a combination the machine ignores
    word,        // push `word` into the BIOS buffer
    text,        // the layout's character follows as text input; `word` holds the scan code
    ctrl_c,      // to INT 23h
    ctrl_break,  // to INT 1Bh
    fullscreen,  // the window's own key, Alt+Enter
};

struct KeyAction {
    KeyKind kind = KeyKind::none;
    uint16_t word = 0;
    bool operator==(const KeyAction&) const = default;
};

// The PC key at a host key's place, or nullptr.
const KeyDef* pc_key(SDL_Scancode scancode);

// What a key press means, from its place, its layout symbol (for Ctrl+C,
// which follows the letter wherever the layout puts it) and the modifiers.
KeyAction translate_key(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers);

// A key press whose character came as text: the word for it.
inline uint16_t text_word(uint16_t scan_word, uint8_t cp437_char) {
    return static_cast<uint16_t>((scan_word & 0xFF00) | cp437_char);
}

}  // namespace kt::sdl
