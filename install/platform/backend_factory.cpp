// The one place that chooses a back end.
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#ifdef KT_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace kt {
namespace {
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

std::unique_ptr<Backend> make_backend() {
    const char* chosen = std::getenv("KT_BACKEND");
    std::string choice = chosen ? chosen : "";
    if (choice.empty()) {
        // A window only where one can open and nobody scripted the input.
        bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
        bool scripted = set("KT_SCRIPT") || set("KT_SCRIPT_FILE");
#ifdef KT_HAVE_SDL
        choice = display && !scripted ? "sdl" : "headless";
#else
        (void)display;
        (void)scripted;
        choice = "headless";
#endif
    }
    if (choice == "headless") return make_headless_backend();
    if (choice == "sdl") {
        if (set("KT_SCRIPT") || set("KT_SCRIPT_FILE"))
            std::cerr << "kt: the window takes no input script; KT_SCRIPT and KT_SCRIPT_FILE are ignored\n";
#ifdef KT_HAVE_SDL
        // No display after all: the window back end said why; run headless.
        if (auto window = make_sdl_backend()) return window;
        return make_headless_backend();
#else
        throw std::runtime_error("KT_BACKEND=sdl: this build has no SDL window");
#endif
    }
    throw std::runtime_error("KT_BACKEND: \"" + choice + "\" is neither headless nor sdl");
}

}  // namespace kt
