// Host events through the window back end to the machine: a printable key
// takes its character from the text that follows it, keypad text is not
// typed twice, a key without text types nothing, break keys and closing the
// window reach their handlers, the mouse arrives in picture pixels. SDL's
// offscreen driver and software renderer stand in for a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/vga/vga.h"

namespace {

struct FakeMachine final : kt::MachineInput {
    std::vector<uint16_t> keys;
    int ctrl_cs = 0, breaks = 0;
    int x = -1, y = -1;
    uint16_t buttons = 0xFFFF;
    kt::Vga chip;

    void push_key(uint16_t w) override { keys.push_back(w); }
    void ctrl_c() override { ++ctrl_cs; }
    void ctrl_break() override { ++breaks; }
    void mouse_state(int mx, int my, uint16_t b) override { x = mx, y = my, buttons = b; }
    bool key_buffer_empty() const override { return keys.empty(); }
    const kt::Vga& vga() const override { return chip; }
    std::string current_dos_directory() const override { return "C:\\"; }
    void end_program(int) override {}
};

SDL_Event key(SDL_Scancode place, SDL_Keycode symbol, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = place;
    e.key.keysym.sym = symbol;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y, uint8_t button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    return e;
}

class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // No GL drivers: loaded and unloaded in every test, they leave leaks
        // behind that are not ours.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        backend = kt::make_sdl_backend("window_events_tests");
        ASSERT_NE(backend, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The events as one batch, as the host delivers them, then one look.
    void deliver(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        backend->wait_until(machine, backend->now());
    }
    std::unique_ptr<kt::Backend> backend;
    FakeMachine machine;
};

}  // namespace

TEST_F(SdlEvents, KeysTakeTheLayoutsCharacter) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {"a typed", {key(SDL_SCANCODE_A, SDLK_a), text("a")}, {0x1E61}},
        {"u umlaut on the [ key", {key(SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN), text("\xC3\xBC")}, {0x1A81}},
        {"a dead key, then Enter", {key(SDL_SCANCODE_EQUALS, SDLK_UNKNOWN), key(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {0x1C0D}},
        {"keypad 7 typed once", {key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), text("7")}, {0x4737}},
        {"composed text without a key", {text("\xC3\xA9")}, {0x0082}},
        {"a composition of two", {key(SDL_SCANCODE_A, SDLK_a), text("ab")}, {0x1E61, 0x3062}},
        {"a character outside the code page", {key(SDL_SCANCODE_E, SDLK_e), text("\xE2\x82\xAC")}, {}},
        {"Ctrl+Backspace, Esc", {key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL), key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {0x0E7F, 0x011B}},
    };
    for (const Case& c : cases) {
        machine.keys.clear();
        deliver(c.events);
        EXPECT_EQ(machine.keys, c.words) << c.what;
    }
    // A key whose text never came does not lend its scan code to later text.
    machine.keys.clear();
    deliver({key(SDL_SCANCODE_Q, SDLK_q)});
    deliver({text("x")});
    EXPECT_EQ(machine.keys, (std::vector<uint16_t>{0x2D78}));
}

TEST_F(SdlEvents, BreakKeysAndClosingReachTheHandlers) {
    deliver({key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)});
    EXPECT_EQ(machine.ctrl_cs, 1);
    EXPECT_EQ(machine.breaks, 0);
    deliver({key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL)});
    EXPECT_EQ(machine.breaks, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    deliver({quit});
    EXPECT_EQ(machine.breaks, 2);
    EXPECT_TRUE(machine.keys.empty()) << "break keys are no key words";
}

TEST_F(SdlEvents, MouseArrivesInPicturePixels) {
    deliver({mouse(SDL_MOUSEMOTION, 0, 0)});
    EXPECT_EQ(machine.x, 0);
    EXPECT_EQ(machine.y, 0);
    EXPECT_EQ(machine.buttons, 0);
    deliver({mouse(SDL_MOUSEBUTTONDOWN, 100000, 100000, SDL_BUTTON_LEFT)});
    EXPECT_EQ(machine.x, 639);
    EXPECT_EQ(machine.y, 349);
    EXPECT_EQ(machine.buttons, 1);
    deliver({mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT)});
    EXPECT_EQ(machine.buttons, 3);
    deliver({mouse(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_LEFT)});
    EXPECT_EQ(machine.buttons, 2);
}

TEST_F(SdlEvents, AltEnterTogglesFullScreenAndTypesNothing) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    const auto full = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    EXPECT_FALSE(full());
    deliver({key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)});
    EXPECT_TRUE(full());
    deliver({key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT)});
    EXPECT_FALSE(full());
    EXPECT_TRUE(machine.keys.empty());
}

// The window's surface holds what was presented: a pixel the test marks stays
// marked while the chip shows the same, and shows the chip again once that
// changes.
TEST_F(SdlEvents, RetracePresentsWhatChanged) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    const auto top_left = [&] {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(*static_cast<const Uint32*>(s->pixels), s->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    const auto mark = [&] {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        *static_cast<Uint32*>(s->pixels) = SDL_MapRGB(s->format, 1, 2, 3);
    };
    machine.chip.set_mode(0x10);
    const uint8_t red[3] = {63, 0, 0};
    machine.chip.set_dac_block(0, 1, red);
    backend->retrace(machine);
    EXPECT_EQ(top_left(), (std::array<int, 3>{255, 0, 0}));
    mark();
    backend->retrace(machine);
    EXPECT_EQ(top_left(), (std::array<int, 3>{1, 2, 3})) << "nothing changed: nothing drawn";
    const uint8_t green[3] = {0, 63, 0};
    machine.chip.set_dac_block(0, 1, green);
    backend->retrace(machine);
    EXPECT_EQ(top_left(), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(SdlEvents, ClockIsRealAndWaitsReachTheDeadline) {
    EXPECT_FALSE(backend->virtual_clock());
    const uint64_t start = backend->now();
    const uint64_t deadline = start + kt::PIT_PER_RETRACE * 2;
    backend->wait_until(machine, deadline);
    EXPECT_GE(backend->now(), deadline);
}
