// The window back end: real time, the window's picture at each retrace, and
// host input turned into the machine's keys, mouse and break keys.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/host_keys.h"
#include "platform/sdl/pit_clock.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/typed_text.h"
#include "platform/vga/vga.h"

namespace kt {

namespace {

constexpr const char* TITLE = "Kestrane Setup";

// SDL itself, shut down after everything made with it is gone.
struct SdlVideo {
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() { SDL_Quit(); }
};

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(std::chrono::steady_clock::time_point start) : start_(start) {}

    bool open(std::string& error) { return window_.open(TITLE, error); }

    bool virtual_clock() const override { return false; }

    uint64_t now() const override {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - start_);
        return sdl::pit_clocks_from_ns(static_cast<uint64_t>(ns.count()));
    }

    void wait_until(MachineInput& in, uint64_t deadline) override {
        for (;;) {
            if (pump(in)) return;
            const uint64_t t = now();
            if (t >= deadline) return;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(sdl::wait_ms(deadline - t)))) {
                const bool input = handle(event, in);
                if (pump(in) || input) return;
            }
        }
    }

    void poll(MachineInput& in) override {
        // Safe points come far more often than a host can type; looking at
        // most once a millisecond keeps a busy program's loop cheap.
        const uint64_t t = now();
        if (t - last_pump_ < PIT_HZ / 1000) return;
        pump(in);
    }

    void retrace(MachineInput& in) override { window_.present(in.vga()); }

    void shutdown(MachineInput& in, int) override { window_.present(in.vga()); }

private:
    // Handles every queued event; true when any of them was input.
    bool pump(MachineInput& in) {
        last_pump_ = now();
        bool input = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) input |= handle(event, in);
        // A key whose character never came (a dead key, a composition) types nothing.
        awaiting_text_ = 0;
        echo_expected_ = false;
        return input;
    }

    bool handle(const SDL_Event& e, MachineInput& in) {
        switch (e.type) {
        case SDL_KEYDOWN: return key_down(e.key.keysym, in);
        case SDL_TEXTINPUT: return text(e.text.text, in);
        case SDL_MOUSEMOTION: return mouse(e.motion.x, e.motion.y, in);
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
        default: return false;
        }
    }

    bool key_down(const SDL_Keysym& key, MachineInput& in) {
        awaiting_text_ = 0;
        echo_expected_ = false;
        const sdl::KeyAction a = sdl::translate_key(key.scancode, key.sym, key.mod);
        switch (a.kind) {
        case sdl::KeyKind::word:
            in.push_key(a.word);
            // Keypad keys type their character as text too; it is already in the word.
            echo_expected_ = (a.word & 0xFF) >= 0x20 && (a.word & 0xFF) < 0x7F;
            return true;
        case sdl::KeyKind::text: awaiting_text_ = a.word; return false;
        case sdl::KeyKind::ctrl_c: in.ctrl_c(); return true;
        case sdl::KeyKind::ctrl_break: in.ctrl_break(); return true;
        case sdl::KeyKind::fullscreen: window_.toggle_fullscreen(); return false;
        case sdl::KeyKind::none: return false;
        }
        return false;
    }

    bool text(const char* utf8, MachineInput& in) {
        if (echo_expected_) {
            echo_expected_ = false;
            return false;
        }
        bool typed = false;
        for (const char c : sdl::typed_cp437(utf8)) {
            const uint8_t ch = static_cast<uint8_t>(c);
            // The first character belongs to the key just pressed; more of them
            // (an input method's composition) come as the BIOS gives Alt+keypad input.
            in.push_key(awaiting_text_ ? sdl::text_word(awaiting_text_, ch) : key_word_for_char(ch));
            awaiting_text_ = 0;
            typed = true;
        }
        return typed;
    }

    bool mouse(int x, int y, MachineInput& in) {
        const sdl::Box box = window_.box();
        window_.show_cursor(!sdl::inside(box, x, y));
        const sdl::PicturePoint p = sdl::to_picture(box, x, y);
        in.mouse_state(p.x, p.y, buttons_);
        return true;
    }

    void set_button(uint8_t sdl_button, bool down) {
        const uint16_t bit = sdl_button == SDL_BUTTON_LEFT ? 1 : sdl_button == SDL_BUTTON_RIGHT ? 2
                           : sdl_button == SDL_BUTTON_MIDDLE ? 4 : 0;
        buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
    }

    std::chrono::steady_clock::time_point start_;  // the machine's time 0
    SdlVideo video_;  // declared before the window: destroyed after it
    sdl::Window window_;
    uint64_t last_pump_ = 0;     // when host events were last looked at
    uint16_t awaiting_text_ = 0;  // scan word of a key whose character comes as text
    bool echo_expected_ = false;  // a keypad key's character will come as text again
    uint16_t buttons_ = 0;        // bit 0 left, bit 1 right, bit 2 middle
};

// Why no window can open here, or nullptr when one may. SDL falls back to
// drivers that draw nowhere (offscreen, dummy) when it finds no display;
// those count only when asked for by name.
std::string no_display_reason() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
        const char* display = std::getenv("DISPLAY");
        return display ? std::string("cannot open display ") + display : "cannot open a display";
    }
    return {};
}

bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
    const auto start = std::chrono::steady_clock::now();
#ifdef __linux__
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "No display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set); running without one.\n");
        return nullptr;
    }
    // Only an X display named: trying Wayland would just print its own complaint.
    if (!set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    // Signals stay the machine's business, not window events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "No display for the window (display %s: %s); running without one.\n",
                     display ? display : "unnamed", SDL_GetError());
        return nullptr;
    }
    if (const std::string reason = no_display_reason(); !reason.empty()) {
        std::fprintf(stderr, "No display for the window (%s); running without one.\n", reason.c_str());
        SDL_Quit();
        return nullptr;
    }
    auto backend = std::make_unique<SdlBackend>(start);
    std::string error;
    if (!backend->open(error)) {
        std::fprintf(stderr, "The window cannot be opened (%s); running without one.\n", error.c_str());
        return nullptr;  // the back end's destructor shuts SDL down again
    }
    SDL_StartTextInput();
    return backend;
}

}  // namespace kt
