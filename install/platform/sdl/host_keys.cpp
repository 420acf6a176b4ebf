/*
 * Turns a host key press into the machine's action for it. The key's place is first looked up as a
 * PC key; that key, the layout's letter and the held modifiers then go together to key_action,
 * whose answer is returned unchanged. The look-up table is filled from key names at the first
 * press and only read after that.
 */
#include "platform/sdl/host_keys.h"

#include <array>

namespace kt::sdl {

namespace {

// Two rows may name the same PC key, as the two backslash places do. Two rows for the same host
// place would leave the later one in force.
struct HostKey {
    SDL_Scancode host;
    const char* pc;  // name in the machine's key table
};

// Host key places to PC keys. Modifiers and lock keys have no entry: they
// only change what the other keys give.
constexpr HostKey HOST_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, "Esc"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_Q, "q"},
    {SDL_SCANCODE_W, "w"},
    {SDL_SCANCODE_E, "e"},
    {SDL_SCANCODE_R, "r"},
    {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_Y, "y"},
    {SDL_SCANCODE_U, "u"},
    {SDL_SCANCODE_I, "i"},
    {SDL_SCANCODE_O, "o"},
    {SDL_SCANCODE_P, "p"},
    {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_A, "a"},
    {SDL_SCANCODE_S, "s"},
    {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_F, "f"},
    {SDL_SCANCODE_G, "g"},
    {SDL_SCANCODE_H, "h"},
    {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"},
    {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_BACKSLASH, "\\"},
    {SDL_SCANCODE_NONUSHASH, "\\"},
    {SDL_SCANCODE_Z, "z"},
    {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_C, "c"},
    {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_B, "b"},
    {SDL_SCANCODE_N, "n"},
    {SDL_SCANCODE_M, "m"},
    {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F11, "F11"},
    {SDL_SCANCODE_F12, "F12"},
    // The grey block between the main keys and the keypad.
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    // The keypad.
    {SDL_SCANCODE_KP_ENTER, "KpEnter"},
    {SDL_SCANCODE_KP_DIVIDE, "KpSlash"},
    {SDL_SCANCODE_KP_MULTIPLY, "KpStar"},
    {SDL_SCANCODE_KP_MINUS, "KpMinus"},
    {SDL_SCANCODE_KP_PLUS, "KpPlus"},
    {SDL_SCANCODE_KP_7, "Kp7"},
    {SDL_SCANCODE_KP_8, "Kp8"},
    {SDL_SCANCODE_KP_9, "Kp9"},
    {SDL_SCANCODE_KP_4, "Kp4"},
    {SDL_SCANCODE_KP_5, "Kp5"},
    {SDL_SCANCODE_KP_6, "Kp6"},
    {SDL_SCANCODE_KP_1, "Kp1"},
    {SDL_SCANCODE_KP_2, "Kp2"},
    {SDL_SCANCODE_KP_3, "Kp3"},
    {SDL_SCANCODE_KP_0, "Kp0"},
    {SDL_SCANCODE_KP_PERIOD, "KpDot"},
};

}  // namespace

// Null means a place without a PC key, such as Shift, or a scancode outside the table.
const KeyDef* pc_key(SDL_Scancode scancode) {
    // Built once, at the first call, so that a press costs an array index and not a search by
    // name. Places without a row stay null.
    static const auto by_scancode = [] {
        std::array<const KeyDef*, SDL_NUM_SCANCODES> table{};
        for (const HostKey& k : HOST_KEYS) table[k.host] = find_key(k.pc);
        // This key is fetched through its own function, not by a name in the list.
        table[SDL_SCANCODE_NONUSBACKSLASH] = &key_102nd();
        return table;
    }();
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return nullptr;
    return by_scancode[scancode];
}

KeyAction translate_key(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers) {
    HostPress p;
    p.key = pc_key(scancode);
    // The letter follows the layout, not the place: on a French keyboard the place of Q sends
    // SDLK_a, so the letter is 'A' + 0 = 'A' while the key is still "q". Symbols outside a to z
    // leave the letter at its default.
    if (symbol >= SDLK_a && symbol <= SDLK_z) p.letter = static_cast<char>('A' + (symbol - SDLK_a));
    p.shift = modifiers & KMOD_SHIFT;
    p.ctrl = modifiers & KMOD_CTRL;
    // Left Alt sets both this and alt below; right Alt, which is AltGr on many layouts, sets alt
    // alone.
    p.left_alt = modifiers & KMOD_LALT;
    p.alt = modifiers & KMOD_ALT;
    p.num_lock = modifiers & KMOD_NUM;
    // Ctrl+Pause is the Break key; some hosts report it as its own key.
    p.ctrl_break = p.ctrl && (scancode == SDL_SCANCODE_PAUSE || symbol == SDLK_PAUSE || scancode == SDL_SCANCODE_CANCEL);
    // The key may be null here: Pause has no row in the table, so Ctrl+Pause is recognised by
    // ctrl_break.
    return key_action(p);
}

}  // namespace kt::sdl
