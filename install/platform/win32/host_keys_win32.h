// Windows key messages as the PC keyboard and its BIOS would give them.
// WM_KEYDOWN and WM_SYSKEYDOWN carry the key's PC scan code (set 1) in lParam
// bits 16-23 and the E0h prefix of the grey keys in bit 24, so the table from
// host keys to PC keys is nearly the identity. A printable key's character
// comes from the user's layout through the WM_CHAR that follows the press.
//
// Nothing here needs <windows.h>: the window passes plain numbers, so the
// table is tested on every host.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace kt::win32 {

struct HostKey {
    uint8_t scan = 0;       // lParam bits 16-23
    bool extended = false;  // lParam bit 24
    char letter = 0;        // the layout's letter 'A'-'Z' on this key (its virtual-key code), else 0
    bool cancel = false;    // the virtual key is VK_CANCEL: Windows' Ctrl+Break
};

struct Modifiers {
    bool shift = false, ctrl = false;
    bool left_alt = false;
    bool alt_gr = false;  // right Alt, which Windows also reports as Ctrl held
    bool num_lock = false;
};

enum class KeyKind {
    none,        // no PC key, or a combination the machine ignores
    word,        // push `word` into the BIOS buffer
    text,        // the layout's character follows as WM_CHAR; `word` holds the scan code
    ctrl_c,      // to INT 23h
    ctrl_break,  // to INT 1Bh
    fullscreen,  // the window's own key, Alt+Enter
};

struct KeyAction {
    KeyKind kind = KeyKind::none;
    uint16_t word = 0;
    bool operator==(const KeyAction&) const = default;
};

// The PC key at a scan code, or nullptr.
const KeyDef* pc_key(uint8_t scan, bool extended);

KeyAction translate_key(const HostKey& key, const Modifiers& mods);

// A key press whose character came as WM_CHAR: the word for it.
inline uint16_t text_word(uint16_t scan_word, uint8_t cp437_char) {
    return static_cast<uint16_t>((scan_word & 0xFF00) | cp437_char);
}

}  // namespace kt::win32
