/*
 * Builds a constant key table at compile time from small helpers, one per family of keys, and
 * answers lookups by scanning it from the front. Scripted input comes in by key name or by
 * character, while a window's key presses go through key_action(), which sorts each press into a
 * kind and, where one applies, a key word. Printable keys leave there with their scan code and get
 * their final character later through text_word(). Nothing here changes at run time, so the
 * functions may be called in any order.
 */
#include "platform/backend/keys.h"

#include <array>

namespace kt {
namespace {

// The scan code fills the high byte: w(0x1E, 'a') is 1E61h.
constexpr uint16_t w(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// Letter keys: Ctrl gives the control character 01h-1Ah.
constexpr KeyDef letter(const char* name, uint8_t scan) {
    // The name must be a single lower-case letter, since the other two characters are subtracted
    // from it: 'a' is 61h, Shift gives 41h and Ctrl gives 01h.
    char lower = name[0];
    return {name, w(scan, static_cast<uint8_t>(lower)), w(scan, static_cast<uint8_t>(lower - 0x20)),
            w(scan, static_cast<uint8_t>(lower - 0x60))};
}

// F1-F10 move their scan code with Shift (54h-5Dh) and Ctrl (5Eh-67h).
constexpr KeyDef function_key(const char* name, int n) {
    // Holds for n from 1 to 10: F1 gives 3B00h, 5400h and 5E00h. F11 and F12 don't continue these
    // runs, so the table spells them out.
    return {name, w(static_cast<uint8_t>(0x3A + n), 0), w(static_cast<uint8_t>(0x53 + n), 0),
            w(static_cast<uint8_t>(0x5D + n), 0)};
}

// Grey cursor and editing keys: character E0h; Ctrl moves the scan code.
constexpr KeyDef grey(const char* name, uint8_t scan, uint8_t ctrl_scan) {
    return {name, w(scan, 0xE0), w(scan, 0xE0), w(ctrl_scan, 0xE0)};
}

// Keypad digits with Num Lock on; Shift then gives the cursor function.
constexpr KeyDef keypad(const char* name, uint8_t scan, uint8_t ch, uint8_t ctrl_scan) {
    // Shift and Ctrl words carry character 0 here, where the grey keys with the same scan codes
    // carry E0h.
    return {name, w(scan, ch), w(scan, 0), w(ctrl_scan, 0)};
}

// A Ctrl entry of plain 0 means no word at all, unlike w(0x03, 0x00), which is 0300h and a real
// word. Names must stay unique even when case is ignored, because find_key() returns the first
// match.
constexpr auto table = std::to_array<KeyDef>({
    {"Esc", w(0x01, 0x1B), w(0x01, 0x1B), w(0x01, 0x1B)},
    {"1", w(0x02, '1'), w(0x02, '!'), 0},
    {"2", w(0x03, '2'), w(0x03, '@'), w(0x03, 0x00)},
    {"3", w(0x04, '3'), w(0x04, '#'), 0},
    {"4", w(0x05, '4'), w(0x05, '$'), 0},
    {"5", w(0x06, '5'), w(0x06, '%'), 0},
    {"6", w(0x07, '6'), w(0x07, '^'), w(0x07, 0x1E)},
    {"7", w(0x08, '7'), w(0x08, '&'), 0},
    {"8", w(0x09, '8'), w(0x09, '*'), 0},
    {"9", w(0x0A, '9'), w(0x0A, '('), 0},
    {"0", w(0x0B, '0'), w(0x0B, ')'), 0},
    {"-", w(0x0C, '-'), w(0x0C, '_'), w(0x0C, 0x1F)},
    {"=", w(0x0D, '='), w(0x0D, '+'), 0},
    {"Backspace", w(0x0E, 0x08), w(0x0E, 0x08), w(0x0E, 0x7F)},
    {"Tab", w(0x0F, 0x09), w(0x0F, 0x00), w(0x94, 0x00)},
    letter("q", 0x10),
    letter("w", 0x11),
    letter("e", 0x12),
    letter("r", 0x13),
    letter("t", 0x14),
    letter("y", 0x15),
    letter("u", 0x16),
    letter("i", 0x17),
    letter("o", 0x18),
    letter("p", 0x19),
    {"[", w(0x1A, '['), w(0x1A, '{'), w(0x1A, 0x1B)},
    {"]", w(0x1B, ']'), w(0x1B, '}'), w(0x1B, 0x1D)},
    {"Enter", w(0x1C, 0x0D), w(0x1C, 0x0D), w(0x1C, 0x0A)},
    letter("a", 0x1E),
    letter("s", 0x1F),
    letter("d", 0x20),
    letter("f", 0x21),
    letter("g", 0x22),
    letter("h", 0x23),
    letter("j", 0x24),
    letter("k", 0x25),
    letter("l", 0x26),
    {";", w(0x27, ';'), w(0x27, ':'), 0},
    {"'", w(0x28, '\''), w(0x28, '"'), 0},
    {"`", w(0x29, '`'), w(0x29, '~'), 0},
    {"\\", w(0x2B, '\\'), w(0x2B, '|'), w(0x2B, 0x1C)},
    letter("z", 0x2C),
    letter("x", 0x2D),
    letter("c", 0x2E),
    letter("v", 0x2F),
    letter("b", 0x30),
    letter("n", 0x31),
    letter("m", 0x32),
    {",", w(0x33, ','), w(0x33, '<'), 0},
    {".", w(0x34, '.'), w(0x34, '>'), 0},
    {"/", w(0x35, '/'), w(0x35, '?'), 0},
    {"Space", w(0x39, ' '), w(0x39, ' '), w(0x39, ' ')},
    function_key("F1", 1),
    function_key("F2", 2),
    function_key("F3", 3),
    function_key("F4", 4),
    function_key("F5", 5),
    function_key("F6", 6),
    function_key("F7", 7),
    function_key("F8", 8),
    function_key("F9", 9),
    function_key("F10", 10),
    {"F11", w(0x85, 0), w(0x87, 0), w(0x89, 0)},
    {"F12", w(0x86, 0), w(0x88, 0), w(0x8A, 0)},
    grey("Home", 0x47, 0x77),
    grey("Up", 0x48, 0x8D),
    grey("PgUp", 0x49, 0x84),
    grey("Left", 0x4B, 0x73),
    grey("Right", 0x4D, 0x74),
    grey("End", 0x4F, 0x75),
    grey("Down", 0x50, 0x91),
    grey("PgDn", 0x51, 0x76),
    grey("Insert", 0x52, 0x92),
    grey("Delete", 0x53, 0x93),
    {"KpEnter", w(0xE0, 0x0D), w(0xE0, 0x0D), w(0xE0, 0x0A)},
    {"KpSlash", w(0xE0, '/'), w(0xE0, '/'), w(0x95, 0)},
    {"KpStar", w(0x37, '*'), w(0x37, '*'), w(0x96, 0)},
    {"KpMinus", w(0x4A, '-'), w(0x4A, '-'), w(0x8E, 0)},
    {"KpPlus", w(0x4E, '+'), w(0x4E, '+'), w(0x90, 0)},
    keypad("Kp7", 0x47, '7', 0x77),
    keypad("Kp8", 0x48, '8', 0x8D),
    keypad("Kp9", 0x49, '9', 0x84),
    keypad("Kp4", 0x4B, '4', 0x73),
    keypad("Kp5", 0x4C, '5', 0x8F),
    keypad("Kp6", 0x4D, '6', 0x74),
    keypad("Kp1", 0x4F, '1', 0x75),
    keypad("Kp2", 0x50, '2', 0x91),
    keypad("Kp3", 0x51, '3', 0x76),
    keypad("Kp0", 0x52, '0', 0x92),
    keypad("KpDot", 0x53, '.', 0x93),
});

// Kept apart from the table, so find_key() and key_names() don't know it, and typing a backslash
// by character gives the US key's 2B5Ch.
constexpr KeyDef KEY_102ND = {"Key102", w(0x56, '\\'), w(0x56, '|'), 0};

bool is_keypad(const KeyDef& key) { return key.name[0] == 'K' && key.name[1] == 'p'; }

// The 'D' stands for KpDot, the one keypad name with that third letter; a new keypad name starting
// with D would be taken for a digit key.
bool is_keypad_digit(const KeyDef& key) {
    const char* n = key.name;
    return is_keypad(key) && ((n[2] >= '0' && n[2] <= '9') || n[2] == 'D');
}

// Keys whose character depends on the host's layout: the printable keys of
// the main block.
bool takes_layout_text(const KeyDef& key) {
    // The range leaves out Enter, Tab, Esc and Backspace (control characters), function keys (0)
    // and grey keys (E0h), but takes in Space.
    const uint8_t c = key.plain & 0xFF;
    return !is_keypad(key) && c >= 0x20 && c < 0x7F;
}

// Enter and keypad Enter, the keys of Alt+Enter.
bool is_enter(const KeyDef& key) { return (key.plain & 0xFF) == 0x0D; }

bool same_name(std::string_view a, std::string_view b) {
    // Comparing lengths first keeps "F1" from matching "F10".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::span<const KeyDef> key_table() { return table; }

// Case is ignored, so "A" finds the key named "a", whose plain word is still the lower-case one.
// An unknown or empty name gives null.
const KeyDef* find_key(std::string_view name) {
    for (const KeyDef& key : table)
        if (same_name(key.name, name)) return &key;
    return nullptr;
}

std::string key_names() {
    std::string names;
    for (const KeyDef& key : table) {
        if (key.name[1] == '\0') continue;  // a character: typed as itself
        names += std::string(names.empty() ? "" : ", ") + key.name;
    }
    return names;
}

uint16_t key_word_for_char(uint8_t c) {
    // E0h is the grey keys' marker, not a typed character.
    if (c == 0xE0) return c;
    // The main block only: keypad keys also produce digits and signs.
    for (const KeyDef& key : table) {
        if (is_keypad(key)) continue;
        // Without the test for 0, a zero character would match Shift+Tab and return 0F00h.
        if ((key.plain & 0xFF) == c && c != 0) return key.plain;
        if ((key.shift & 0xFF) == c && c != 0) return key.shift;
    }
    // Ctrl words aren't searched, so 01h comes back as 0001h, not as 1E01h.
    return c;
}

const KeyDef& key_102nd() { return KEY_102ND; }

// The order of the tests matters: Break and Ctrl-C need no known key, and Alt+Enter must be
// recognised before left Alt discards the press.
KeyAction key_action(const HostPress& p) {
    if (p.ctrl_break) return {KeyKind::ctrl_break, 0};
    if (p.ctrl && p.letter == 'C') return {KeyKind::ctrl_c, 0};
    if (p.alt && p.key && is_enter(*p.key)) return {KeyKind::fullscreen, 0};
    // Right Alt alone may be the layout's AltGr, whose characters come as text.
    if (!p.key || p.left_alt) return {};
    const KeyDef& key = *p.key;
    // Shift is ignored here because the layout's character already reflects it. If the key at the
    // US Y place types 'z', the 1579h returned here becomes 157Ah in text_word().
    if (takes_layout_text(key) && !p.ctrl) return {KeyKind::text, key.plain};
    // The scan code stays the key's place.
    if (p.ctrl && p.letter >= 'A' && p.letter <= 'Z' && takes_layout_text(key))
        return {KeyKind::word, static_cast<uint16_t>((key.plain & 0xFF00) | (p.letter - 'A' + 1))};
    // Num Lock off turns the keypad digits into cursor keys, as Shift does with it on.
    const bool keypad_shift = is_keypad_digit(key) ? p.shift != !p.num_lock : p.shift;
    // For Kp7 with Num Lock off, no Shift selects 4700h and Shift selects the digit's 4737h. Ctrl
    // overrides both and gives 7700h.
    const uint16_t word = key_word(key, keypad_shift, p.ctrl);
    // Ctrl+1 ends here, having no word, while Ctrl+2 passes with 0300h.
    if (word == 0) return {};
    return {KeyKind::word, word};
}

}  // namespace kt
