// Windows key messages as the PC keyboard and its BIOS would give them.
// WM_KEYDOWN and WM_SYSKEYDOWN carry the key's PC scan code (set 1) in lParam
// bits 16-23 and the E0h prefix of the grey keys in bit 24, so the table from
// host keys to PC keys is nearly the identity. A printable key's character
// comes from the user's layout through the WM_CHAR that follows the press;
// what a press means is the rule both windows share (key_action in
// platform/keys.h).
//
// Nothing here needs <windows.h>: the window passes plain numbers, so the
// table is tested on every host.
#pragma once

#include <cstdint>

#include "platform/backend/keys.h"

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

using kt::KeyAction;
using kt::KeyKind;
using kt::text_word;

// The PC key at a scan code, or nullptr.
const KeyDef* pc_key(uint8_t scan, bool extended);

KeyAction translate_key(const HostKey& key, const Modifiers& mods);

}  // namespace kt::win32
