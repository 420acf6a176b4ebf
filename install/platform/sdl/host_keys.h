// SDL's key presses as the PC keyboard and its BIOS would give them. The
// host's scan code (a key's place on the keyboard, whatever the layout)
// picks a PC key; what the press then means is the rule both windows share
// (key_action in platform/keys.h).
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "platform/backend/keys.h"

namespace kt::sdl {

using kt::KeyAction;
using kt::KeyKind;
using kt::text_word;

// The PC key at a host key's place, or nullptr.
const KeyDef* pc_key(SDL_Scancode scancode);

// What a key press means, from its place, its layout symbol (for Ctrl+C,
// which follows the letter wherever the layout puts it) and the modifiers.
KeyAction translate_key(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers);

}  // namespace kt::sdl
