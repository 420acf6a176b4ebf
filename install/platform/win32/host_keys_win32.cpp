#include "platform/win32/host_keys_win32.h"

#include <array>

namespace kt::win32 {

namespace {

struct ScanKey {
    uint8_t scan;
    bool extended;
    const char* pc;  // name in the machine's key table
};

// Set-1 scan codes to PC keys. Modifiers and lock keys have no entry: they
// only change what the other keys give.
constexpr ScanKey SCAN_KEYS[] = {
    {0x01, false, "Esc"},
    {0x02, false, "1"},
    {0x03, false, "2"},
    {0x04, false, "3"},
    {0x05, false, "4"},
    {0x06, false, "5"},
    {0x07, false, "6"},
    {0x08, false, "7"},
    {0x09, false, "8"},
    {0x0A, false, "9"},
    {0x0B, false, "0"},
    {0x0C, false, "-"},
    {0x0D, false, "="},
    {0x0E, false, "Backspace"},
    {0x0F, false, "Tab"},
    {0x10, false, "q"},
    {0x11, false, "w"},
    {0x12, false, "e"},
    {0x13, false, "r"},
    {0x14, false, "t"},
    {0x15, false, "y"},
    {0x16, false, "u"},
    {0x17, false, "i"},
    {0x18, false, "o"},
    {0x19, false, "p"},
    {0x1A, false, "["},
    {0x1B, false, "]"},
    {0x1C, false, "Enter"},
    {0x1E, false, "a"},
    {0x1F, false, "s"},
    {0x20, false, "d"},
    {0x21, false, "f"},
    {0x22, false, "g"},
    {0x23, false, "h"},
    {0x24, false, "j"},
    {0x25, false, "k"},
    {0x26, false, "l"},
    {0x27, false, ";"},
    {0x28, false, "'"},
    {0x29, false, "`"},
    {0x2B, false, "\\"},
    {0x2C, false, "z"},
    {0x2D, false, "x"},
    {0x2E, false, "c"},
    {0x2F, false, "v"},
    {0x30, false, "b"},
    {0x31, false, "n"},
    {0x32, false, "m"},
    {0x33, false, ","},
    {0x34, false, "."},
    {0x35, false, "/"},
    {0x39, false, "Space"},
    {0x3B, false, "F1"},
    {0x3C, false, "F2"},
    {0x3D, false, "F3"},
    {0x3E, false, "F4"},
    {0x3F, false, "F5"},
    {0x40, false, "F6"},
    {0x41, false, "F7"},
    {0x42, false, "F8"},
    {0x43, false, "F9"},
    {0x44, false, "F10"},
    {0x57, false, "F11"},
    {0x58, false, "F12"},
    // The keypad: without the prefix.
    {0x37, false, "KpStar"},
    {0x4A, false, "KpMinus"},
    {0x4E, false, "KpPlus"},
    {0x47, false, "Kp7"},
    {0x48, false, "Kp8"},
    {0x49, false, "Kp9"},
    {0x4B, false, "Kp4"},
    {0x4C, false, "Kp5"},
    {0x4D, false, "Kp6"},
    {0x4F, false, "Kp1"},
    {0x50, false, "Kp2"},
    {0x51, false, "Kp3"},
    {0x52, false, "Kp0"},
    {0x53, false, "KpDot"},
    // The E0h keys: keypad Enter and slash, and the grey block between the
    // main keys and the keypad, on the keypad's scan codes.
    {0x1C, true, "KpEnter"},
    {0x35, true, "KpSlash"},
    {0x47, true, "Home"},
    {0x48, true, "Up"},
    {0x49, true, "PgUp"},
    {0x4B, true, "Left"},
    {0x4D, true, "Right"},
    {0x4F, true, "End"},
    {0x50, true, "Down"},
    {0x51, true, "PgDn"},
    {0x52, true, "Insert"},
    {0x53, true, "Delete"},
};

// The 102nd key's place, which the machine's key table lacks.
constexpr uint8_t SCAN_102ND = 0x56;
// Ctrl+Pause comes as this scan code with the prefix (VK_CANCEL).
constexpr uint8_t SCAN_BREAK = 0x46;

}  // namespace

const KeyDef* pc_key(uint8_t scan, bool extended) {
    static const auto by_scan = [] {
        std::array<std::array<const KeyDef*, 256>, 2> table{};
        for (const ScanKey& k : SCAN_KEYS) table[k.extended][k.scan] = find_key(k.pc);
        table[0][SCAN_102ND] = &key_102nd();
        return table;
    }();
    return by_scan[extended][scan];
}

KeyAction translate_key(const HostKey& key, const Modifiers& mods) {
    HostPress p;
    p.key = pc_key(key.scan, key.extended);
    p.letter = key.letter;
    p.shift = mods.shift;
    // AltGr arrives as Ctrl and right Alt together: it is neither.
    p.ctrl = mods.ctrl && !mods.alt_gr;
    p.left_alt = mods.left_alt;
    p.alt = mods.left_alt || mods.alt_gr;
    p.num_lock = mods.num_lock;
    p.ctrl_break = key.cancel || (p.ctrl && key.extended && key.scan == SCAN_BREAK);
    return key_action(p);
}

}  // namespace kt::win32
