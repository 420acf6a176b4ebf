#include "platform/sdl/host_input.h"

#include "platform/backend/keys.h"
#include "platform/sdl/host_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/typed_text.h"

namespace kt::sdl {

bool HostInput::handle(const SDL_Event& e, MachineInput& in) {
    switch (e.type) {
    case SDL_KEYDOWN:
        return key_down(e.key.keysym, in);
    case SDL_TEXTINPUT:
        return text(e.text.text, in);
    case SDL_MOUSEMOTION:
        return mouse(e.motion.x, e.motion.y, in);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        set_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
        return mouse(e.button.x, e.button.y, in);
    case SDL_QUIT:  // closing the window is the user's Ctrl-Break
        in.ctrl_break();
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            window_.needs_redraw();
            window_.present(in.vga());
        }
        return false;
    default:
        return false;
    }
}

void HostInput::end_of_batch() {
    awaiting_text_ = 0;
    echo_expected_ = false;
}

bool HostInput::key_down(const SDL_Keysym& key, MachineInput& in) {
    end_of_batch();  // a new press: what the last one waited for is not coming
    const KeyAction a = translate_key(key.scancode, key.sym, key.mod);
    switch (a.kind) {
    case KeyKind::word:
        in.type_key(a.word);
        // Keypad keys type their character as text too; it is already in the word.
        echo_expected_ = (a.word & 0xFF) >= 0x20 && (a.word & 0xFF) < 0x7F;
        return true;
    case KeyKind::text:
        awaiting_text_ = a.word;
        return false;
    case KeyKind::ctrl_c:
        in.ctrl_c();
        return true;
    case KeyKind::ctrl_break:
        in.ctrl_break();
        return true;
    case KeyKind::fullscreen:
        window_.toggle_fullscreen();
        return false;
    case KeyKind::none:
        return false;
    }
    return false;
}

bool HostInput::text(const char* utf8, MachineInput& in) {
    if (echo_expected_) {
        echo_expected_ = false;
        return false;
    }
    bool typed = false;
    for (const char c : typed_cp437(utf8)) {
        const uint8_t ch = static_cast<uint8_t>(c);
        // The first character belongs to the key just pressed; more of them
        // (an input method's composition) come as the BIOS gives Alt+keypad input.
        in.type_key(awaiting_text_ ? text_word(awaiting_text_, ch) : key_word_for_char(ch));
        awaiting_text_ = 0;
        typed = true;
    }
    return typed;
}

bool HostInput::mouse(int x, int y, MachineInput& in) {
    const Box box = window_.box();
    window_.show_cursor(!inside(box, x, y));
    const PicturePoint p = to_picture(box, x, y);
    in.mouse_state(p.x, p.y, buttons_);
    return true;
}

void HostInput::set_button(uint8_t sdl_button, bool down) {
    const uint16_t bit = sdl_button == SDL_BUTTON_LEFT     ? 1
                         : sdl_button == SDL_BUTTON_RIGHT  ? 2
                         : sdl_button == SDL_BUTTON_MIDDLE ? 4
                                                           : 0;
    buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
}

}  // namespace kt::sdl
