// Windows key messages to BIOS key words: scan codes and the E0h flag as
// the messages carry them, with the modifiers held.
#include <gtest/gtest.h>

#include "platform/win32/host_keys_win32.h"

using namespace kt::win32;

namespace {

constexpr Modifiers NONE{};
constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL{.ctrl = true};
constexpr Modifiers LEFT_ALT{.left_alt = true};
// Windows reports AltGr as Ctrl held together with right Alt, so ctrl is set here as well. The
// AltGr+q case relies on alt_gr winning: it expects text with 1071h, where plain Ctrl+Q gives the
// control code 11h.
constexpr Modifiers ALT_GR{.ctrl = true, .alt_gr = true};
constexpr Modifiers NUM{.num_lock = true};

}  // namespace

TEST(Win32Keys, MessagesBecomeBiosWords) {
    struct Case {
        const char* what;
        // Scan code, E0h flag, the layout's virtual key, then whether the virtual key was Break.
        // Rows that leave out the last two pass zero and false.
        HostKey key;
        Modifiers mods;
        // A word is scan code times 256 plus character. With KeyKind::text the low byte is the
        // key's unshifted character, so Shift+a still expects 1E61h. An empty action means the key
        // gives the machine nothing.
        KeyAction action;
    };
    // The E0h flag separates keys that share a scan code: 48h with it is grey Up (48E0h), without
    // it keypad 8. Num Lock then picks 4838h or 4800h, and Shift held with Num Lock turns the
    // digit back into the cursor key.
    const Case cases[] = {
        {"Enter", {0x1C, false}, NONE, {KeyKind::word, 0x1C0D}},
        {"keypad Enter", {0x1C, true}, NONE, {KeyKind::word, 0xE00D}},
        {"Esc", {0x01, false}, NONE, {KeyKind::word, 0x011B}},
        {"Backspace", {0x0E, false}, NONE, {KeyKind::word, 0x0E08}},
        {"Tab", {0x0F, false}, NONE, {KeyKind::word, 0x0F09}},
        {"Shift+Tab", {0x0F, false}, SHIFT, {KeyKind::word, 0x0F00}},
        {"grey Up", {0x48, true}, NONE, {KeyKind::word, 0x48E0}},
        {"grey Delete", {0x53, true}, NONE, {KeyKind::word, 0x53E0}},
        {"Ctrl+grey Home", {0x47, true}, CTRL, {KeyKind::word, 0x77E0}},
        {"keypad 8, Num Lock on", {0x48, false}, NUM, {KeyKind::word, 0x4838}},
        {"keypad 8, Num Lock off", {0x48, false}, NONE, {KeyKind::word, 0x4800}},
        {"keypad 8, Num Lock on, Shift", {0x48, false}, {.shift = true, .num_lock = true}, {KeyKind::word, 0x4800}},
        {"keypad slash", {0x35, true}, NONE, {KeyKind::word, 0xE02F}},
        {"F1", {0x3B, false}, NONE, {KeyKind::word, 0x3B00}},
        {"Shift+F10", {0x44, false}, SHIFT, {KeyKind::word, 0x5D00}},
        {"F12", {0x58, false}, NONE, {KeyKind::word, 0x8600}},
        // The layout's character follows as WM_CHAR.
        {"a", {0x1E, false, 'A'}, NONE, {KeyKind::text, 0x1E61}},
        {"Shift+a", {0x1E, false, 'A'}, SHIFT, {KeyKind::text, 0x1E61}},
        {"backslash", {0x2B, false}, NONE, {KeyKind::text, 0x2B5C}},
        {"the 102nd key", {0x56, false}, NONE, {KeyKind::text, 0x565C}},
        {"AltGr+q (a layout's @)", {0x10, false, 'Q'}, ALT_GR, {KeyKind::text, 0x1071}},
        // Ctrl follows the layout's letter, the scan code the key's place.
        {"Ctrl+A", {0x1E, false, 'A'}, CTRL, {KeyKind::word, 0x1E01}},
        {"Ctrl+Q on a French layout's A key", {0x1E, false, 'Q'}, CTRL, {KeyKind::word, 0x1E11}},
        {"Ctrl+C", {0x2E, false, 'C'}, CTRL, {KeyKind::ctrl_c, 0}},
        {"Ctrl+C where the layout puts C", {0x17, false, 'C'}, CTRL, {KeyKind::ctrl_c, 0}},
        {"Ctrl+Break", {0x46, true, 0, true}, CTRL, {KeyKind::ctrl_break, 0}},
        {"Break without its virtual key", {0x46, true}, CTRL, {KeyKind::ctrl_break, 0}},
        {"Alt+Enter", {0x1C, false}, LEFT_ALT, {KeyKind::fullscreen, 0}},
        {"Alt+keypad Enter", {0x1C, true}, LEFT_ALT, {KeyKind::fullscreen, 0}},
        // Nothing for the machine.
        {"Alt+x", {0x2D, false, 'X'}, LEFT_ALT, {}},
        {"Scroll Lock", {0x46, false}, NONE, {}},
        {"left Shift alone", {0x2A, false}, SHIFT, {}},
        {"right Ctrl alone", {0x1D, true}, CTRL, {}},
        {"Ctrl+1 (no BIOS word)", {0x02, false}, CTRL, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_key(c.key, c.mods), c.action) << c.what;
}

TEST(Win32Keys, EveryMainAndKeypadKeyHasItsScanCode) {
    // Without the prefix, a key's Windows scan code is the BIOS word's scan
    // byte, except keypad Enter and slash, which the BIOS marks with E0h.
    for (int scan = 1; scan < 0x80; ++scan) {
        for (bool extended : {false, true}) {
            // Null means that no key sits at this code with this flag, so the pair is skipped.
            const kt::KeyDef* key = pc_key(static_cast<uint8_t>(scan), extended);
            if (!key) continue;
            // The high byte of the unmodified word: 1Ch for Enter's 1C0Dh, but E0h for keypad
            // Enter's E00Dh.
            const int word_scan = key->plain >> 8;
            const bool marked = word_scan == 0xE0;
            // The last alternative admits keys whose BIOS code differs from their place on the
            // keyboard, such as F12 at 58h with the word 8600h. An E0h mark counts only for a key
            // found with the prefix.
            EXPECT_TRUE(word_scan == scan || (extended && marked) || word_scan > 0x80)
                << key->name << " at " << scan << (extended ? " E0" : "");
        }
    }
    EXPECT_EQ(pc_key(0x48, false)->name, std::string("Kp8"));
    EXPECT_EQ(pc_key(0x48, true)->name, std::string("Up"));
}
