// The one place that chooses a back end: a table of the back ends compiled
// into this build. KT_BACKEND (or --headless) names one; otherwise the
// first window whose host can show one opens, unless the input is
// scripted; headless is always there to fall back on.
#include "platform/startup/backend_choice.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/startup/settings.h"
#ifdef KT_HAVE_SDL
#include "platform/backend/backend_module.h"
#endif
#ifdef KT_HAVE_GDI
#include "platform/win32/gdi_backend.h"
#endif

namespace kt {
namespace {

bool set(const char* name) {
    const char* v = setting(name);
    return v && *v;
}

bool always() { return true; }

// The program's account of its screens, which its input script may name.
const DosProgramAbout* program_about = nullptr;
std::unique_ptr<Backend> make_headless() { return make_headless_backend(*program_about); }

struct BackendEntry {
    const char* name;
    bool window;
    // Whether the host may show this window without being asked by name,
    // and when it can, for --help (null: always).
    bool (*host_can_show)();
    const char* shows_when;
    // Null when it cannot start after all (the back end said why).
    std::unique_ptr<Backend> (*make)();
};

#ifdef KT_HAVE_SDL
bool x_or_wayland() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }
#endif

// Windows first, in order of preference; headless last.
const BackendEntry BACKENDS[] = {
#ifdef KT_HAVE_GDI
    // Every Windows session has a desktop to show a window on.
    {"gdi", true, always, nullptr, make_gdi_backend},
#endif
#ifdef KT_HAVE_SDL
    // From its module, so that only a run that opens the window loads SDL.
    {"sdl", true, x_or_wayland, "a display is there (DISPLAY or WAYLAND_DISPLAY)", make_sdl_window},
#endif
    {"headless", false, always, nullptr, make_headless},
};

std::string names() {
    std::string all;
    for (const BackendEntry& b : BACKENDS) all += std::string(all.empty() ? "" : ", ") + b.name;
    return all;
}

bool scripted() { return set("KT_SCRIPT") || set("KT_SCRIPT_FILE"); }

// Headless with no script: nobody could answer the program's first screen.
void refuse_unanswered(const char* why, const char* remedy) {
    if (!scripted()) throw std::runtime_error(std::string(why) + " and no script: give " + remedy);
}

std::unique_ptr<Backend> start(const BackendEntry& b) {
    if (auto backend = b.make()) return backend;
    refuse_unanswered("the window did not open", "--script or --script-file");
    return make_headless();
}

}  // namespace

std::string backend_help() {
    std::string text, last;
    for (const BackendEntry& b : BACKENDS) {
        if (!last.empty()) text += std::string(text.empty() ? "" : ", ") + last;
        last = std::string(b.name) + (b.window ? " (a window)" : "");
    }
    text += (text.empty() ? "" : " or ") + last + "; default: ";
    for (const BackendEntry& b : BACKENDS) {
        if (!b.window) continue;
        if (!b.shows_when) return text + "the " + b.name + " window unless a script is given, else headless";
        return text + "the " + b.name + " window when " + b.shows_when +
               " and no script is given, else headless (which then needs a script)";
    }
    return text + "headless (which needs a script)";
}

std::unique_ptr<Backend> make_backend(const DosProgramAbout& program) {
    program_about = &program;
    const char* chosen = setting("KT_BACKEND");
    const std::string choice = chosen ? chosen : "";
    if (choice.empty()) {
        // A window only where one can open and nobody scripted the input.
        for (const BackendEntry& b : BACKENDS) {
            if (b.window && !scripted() && b.host_can_show()) return start(b);
            if (b.window) continue;
            refuse_unanswered("no display for a window", "--script, --script-file or a display");
            return start(b);
        }
    }
    for (const BackendEntry& b : BACKENDS) {
        if (choice != b.name) continue;
        if (b.window && scripted())
            std::fputs("kt: the window takes no input script; KT_SCRIPT and KT_SCRIPT_FILE are ignored\n", stderr);
        return start(b);
    }
    throw std::runtime_error("KT_BACKEND: \"" + choice + "\" is not a back end of this build (" + names() + ")");
}

}  // namespace kt
