// Host key presses as the machine's BIOS key words, as a table.
#include "platform/sdl/host_keys.h"

#include <gtest/gtest.h>

using kt::sdl::KeyAction;
using kt::sdl::KeyKind;
using kt::sdl::translate_key;

namespace {

// One row is a key press and the action translate_key must return for it. The place is the
// physical key and the symbol is what the layout puts there, so a row can make the two disagree.
struct Press {
    const char* what;
    SDL_Scancode place;
    SDL_Keycode symbol;
    uint16_t mod;
    // A word has the scan code in its high byte and the character in its low byte: Esc is 0x011B,
    // scan code 01 and character 1B. Under KeyKind::text the low byte is provisional, which is why
    // a and Shift+a both expect 0x1E61. An empty expected means a default KeyAction, for presses
    // that give the machine nothing.
    KeyAction expected;
};

// As a compile-time constant it can be combined with KMOD_LSHIFT inside a braced row; a run-time
// int there would be a narrowing error for the uint16_t mod.
constexpr uint16_t NUM = KMOD_NUM;

// Rows that differ in one input pin down what that input decides. Ctrl+a gives 0x1E01, but 0x1001
// when the layout has a at the place of q: the high byte follows the place, the low byte the
// symbol. Shift undoes Num Lock on keypad 7, turning 0x4737 back into 0x4700.
const Press PRESSES[] = {
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {KeyKind::word, 0x011B}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {KeyKind::word, 0x1C0D}},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, {KeyKind::word, 0x1C0A}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, NUM, {KeyKind::word, 0xE00D}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, {KeyKind::word, 0x0E08}},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_RCTRL, {KeyKind::word, 0x0E7F}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, {KeyKind::word, 0x0F09}},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, {KeyKind::word, 0x0F00}},
    {"grey Up", SDL_SCANCODE_UP, SDLK_UP, 0, {KeyKind::word, 0x48E0}},
    {"grey Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, NUM, {KeyKind::word, 0x53E0}},
    {"Ctrl+grey Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, {KeyKind::word, 0x73E0}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, {KeyKind::word, 0x3B00}},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, {KeyKind::word, 0x5400}},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, {KeyKind::word, 0x8600}},
    {"keypad 7, Num Lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, NUM, {KeyKind::word, 0x4737}},
    {"keypad 7, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, {KeyKind::word, 0x4700}},
    {"Shift+keypad 7, Num Lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, NUM | KMOD_LSHIFT, {KeyKind::word, 0x4700}},
    {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, NUM, {KeyKind::word, 0xE02F}},
    // Printable keys wait for the layout's character.
    {"a", SDL_SCANCODE_A, SDLK_a, 0, {KeyKind::text, 0x1E61}},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, {KeyKind::text, 0x1E61}},
    {"AltGr+q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, {KeyKind::text, 0x1071}},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, {KeyKind::text, 0x3920}},
    {"the 102nd key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, {KeyKind::text, 0x565C}},
    {"1", SDL_SCANCODE_1, SDLK_1, 0, {KeyKind::text, 0x0231}},
    {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {KeyKind::word, 0x1E01}},
    {"Ctrl+a on a layout with a at the place of q", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, {KeyKind::word, 0x1001}},
    {"Ctrl+[ keeps its own control character", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, {KeyKind::word, 0x1A1B}},
    {"Ctrl+1 has no word", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, {}},
    {"left Alt+a is not bound", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, {}},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, {}},
    {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, {}},
    // Keys for the machine's handlers and for the window.
    {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, {KeyKind::ctrl_c, 0}},
    {"Ctrl+C where the layout puts C", SDL_SCANCODE_I, SDLK_c, KMOD_RCTRL, {KeyKind::ctrl_c, 0}},
    {"Ctrl+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, {KeyKind::ctrl_break, 0}},
    {"Ctrl+Break reported as its own key", SDL_SCANCODE_CANCEL, SDLK_CANCEL, KMOD_LCTRL, {KeyKind::ctrl_break, 0}},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, {KeyKind::fullscreen, 0}},
};

}  // namespace

// EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every wrong
// row by its name.
TEST(HostKeys, PressesGiveTheBiosWords) {
    for (const Press& p : PRESSES) {
        const KeyAction a = translate_key(p.place, p.symbol, p.mod);
        EXPECT_EQ(static_cast<int>(a.kind), static_cast<int>(p.expected.kind)) << p.what;
        // The macro prints both words in decimal, so the message repeats the received one in hex,
        // as the table writes them.
        EXPECT_EQ(a.word, p.expected.word) << p.what << std::hex << " got " << a.word;
    }
}

// Only the low byte may change: 0x1E61 with 'A' (0x41) becomes 0x1E41. The second case has a
// character above 0x7F, which must not spill into the scan code by sign extension.
TEST(HostKeys, LayoutCharacterKeepsTheKeysScanCode) {
    EXPECT_EQ(kt::sdl::text_word(0x1E61, 'A'), 0x1E41);
    EXPECT_EQ(kt::sdl::text_word(0x1A5B, 0x81), 0x1A81) << "German u umlaut on the [ key";
}

// The values lie below, inside and past the range of scancodes, so the lookup has to check its
// bounds as well as its empty entries.
TEST(HostKeys, PlacesOutsideTheTableHaveNoKey) {
    for (int s : {-1, 0, int(SDL_SCANCODE_LCTRL), int(SDL_SCANCODE_CAPSLOCK), int(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(kt::sdl::pc_key(static_cast<SDL_Scancode>(s)), nullptr) << s;
}
