// The window back end on SDL: real time from a monotonic clock, SDL's event
// queue, the window's surface.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/backend_window.h"
#include "platform/backend/pit_clock.h"
#include "platform/sdl/host_input.h"
#include "platform/sdl/sdl_window.h"

namespace kt {

namespace {

// SDL itself, shut down after everything made with it is gone.
struct SdlVideo {
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() { SDL_Quit(); }
};

class SdlBackend final : public WindowBackend {
public:
    explicit SdlBackend(std::chrono::steady_clock::time_point start) : start_(start) {}

    bool open(const std::string& title, std::string& error) { return window_.open(title.c_str(), error); }

    uint64_t now() const override {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - start_);
        return pit_clocks_from_ns(static_cast<uint64_t>(ns.count()));
    }

private:
    bool handle_events(MachineInput& in, bool) override {
        bool input = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) input |= input_.handle(event, in);
        input_.end_of_batch();
        return input;
    }

    bool sleep_for_events(uint32_t ms) override { return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) != 0; }

    void present(const Vga& vga) override { window_.present(vga); }

    std::chrono::steady_clock::time_point start_;  // the machine's time 0
    SdlVideo video_;                               // declared before the window: destroyed after it
    sdl::Window window_;
    sdl::HostInput input_{window_};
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

std::unique_ptr<Backend> make_sdl_backend(const std::string& title) {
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
    if (!backend->open(title, error)) {
        std::fprintf(stderr, "The window cannot be opened (%s); running without one.\n", error.c_str());
        return nullptr;  // the back end's destructor shuts SDL down again
    }
    SDL_StartTextInput();
    return backend;
}

}  // namespace kt
