#include "platform/win32/gdi_input.h"

#include "platform/backend/keys.h"
#include "platform/dos/cp437.h"
#include "platform/host/host_signals.h"
#include "platform/win32/gdi_window.h"
#include "platform/win32/host_keys_win32.h"

namespace kt::win32 {

namespace {

bool held(int vk) { return GetKeyState(vk) & 0x8000; }

// The modifiers as they were when the message was made (GetKeyState follows
// the message queue, not the keyboard's present state).
Modifiers modifiers() {
    Modifiers m;
    m.shift = held(VK_SHIFT);
    m.ctrl = held(VK_CONTROL);
    m.left_alt = held(VK_LMENU);
    m.alt_gr = held(VK_RMENU);
    m.num_lock = GetKeyState(VK_NUMLOCK) & 1;
    return m;
}

// A character of the ANSI code page as code page 437; -1 for one the code
// page lacks and for control characters, which no PC key types as text.
int cp437_of_ansi(uint8_t ansi) {
    const char c = static_cast<char>(ansi);
    WCHAR wide = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1) != 1) return -1;
    if (wide >= 0x20 && wide < 0x7F) return wide;
    for (int b = 0x80; b < 0x100; ++b)
        if (cp437_code_point(static_cast<uint8_t>(b)) == static_cast<char32_t>(wide)) return b;
    return -1;
}

}  // namespace

void HostInput::end_of_batch() {
    awaiting_text_ = 0;
    echo_expected_ = false;
}

void HostInput::push(uint16_t word) {
    if (in_) in_->type_key(word);
    had_input_ = true;
}

bool HostInput::key_down(Window& window, WPARAM vk, LPARAM lparam) {
    end_of_batch();  // a new press: what the last one waited for is not coming
    HostKey key;
    key.scan = static_cast<uint8_t>(lparam >> 16);
    key.extended = lparam & (1 << 24);
    key.letter = vk >= 'A' && vk <= 'Z' ? static_cast<char>(vk) : 0;
    key.cancel = vk == VK_CANCEL;
    const KeyAction a = translate_key(key, modifiers());
    switch (a.kind) {
    case KeyKind::word:
        push(a.word);
        echo_expected_ = true;
        return true;
    case KeyKind::text:
        awaiting_text_ = a.word;
        return true;
    case KeyKind::ctrl_c:
        if (in_) in_->ctrl_c();
        had_input_ = true;
        echo_expected_ = true;
        return true;
    case KeyKind::ctrl_break:
        if (in_) in_->ctrl_break();
        had_input_ = true;
        return true;
    case KeyKind::fullscreen:
        window.toggle_fullscreen();
        echo_expected_ = true;
        return true;
    case KeyKind::none:
        return false;
    }
    return false;
}

void HostInput::character(WPARAM ansi_char) {
    if (echo_expected_) {
        // Enter, Esc, Backspace, Ctrl+letter and the keypad also send their
        // character; the key's word already holds it.
        echo_expected_ = false;
        return;
    }
    const int ch = cp437_of_ansi(static_cast<uint8_t>(ansi_char));
    if (ch < 0) return;
    // The character of the key just pressed; one without a press (an input
    // method's) comes as the BIOS gives Alt+keypad input.
    push(awaiting_text_ ? text_word(awaiting_text_, static_cast<uint8_t>(ch))
                        : key_word_for_char(static_cast<uint8_t>(ch)));
    awaiting_text_ = 0;
}

void HostInput::mouse(Window& window, int x, int y, WPARAM buttons) {
    const PicturePoint p = to_picture(window.box(), x, y);
    const uint16_t state = static_cast<uint16_t>(((buttons & MK_LBUTTON) ? 1 : 0) | ((buttons & MK_RBUTTON) ? 2 : 0) |
                                                 ((buttons & MK_MBUTTON) ? 4 : 0));
    if (in_) in_->mouse_state(p.x, p.y, state);
    had_input_ = true;
}

void HostInput::close() {
    if (in_) in_->ctrl_break();
    had_input_ = true;
}

void HostInput::end(bool at_once) {
    host_requests.fetch_or(HOST_END, std::memory_order_relaxed);
    had_input_ = true;
    if (at_once && in_ && waiting_) in_->take_host_requests();
}

}  // namespace kt::win32
