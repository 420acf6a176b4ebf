#include "platform/backend/backend_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/backend/backend_window.h"
#include "platform/host/host_paths.h"

namespace kt {

namespace {

// The module's file, and its folder seen from the installed programs' (both
// from the build).
constexpr const char* MODULE_FILE = KT_WINDOW_MODULE_FILE;
constexpr const char* MODULE_FROM_PROGRAM = KT_WINDOW_MODULE_FROM_PROGRAM;

// The module's handle stays open until the process ends: the back end's
// code and SDL's live in it.
void* load_module(const std::string& program, std::string& why) {
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    why = std::string("no ") + MODULE_FILE + " beside the program or in " + folder + MODULE_FROM_PROGRAM;
    for (const std::string& place : {folder, folder + MODULE_FROM_PROGRAM + "/"}) {
        const std::string path = place + MODULE_FILE;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        // One that is there but cannot load (a library it needs is missing).
        const char* error = dlerror();
        if (access(path.c_str(), F_OK) == 0 && error) why = error;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Backend> make_sdl_window() {
    const std::string program = host_program_file();
    std::string why;
    void* module = load_module(program, why);
    auto open = module ? reinterpret_cast<decltype(&kt_open_window_backend)>(dlsym(module, "kt_open_window_backend"))
                       : nullptr;
    if (module && !open) why = dlerror();
    if (!open) {
        std::fprintf(stderr, "The window cannot be opened (%s); running without one.\n", why.c_str());
        return nullptr;
    }
    return std::unique_ptr<Backend>(open(WINDOW_MODULE_ABI, program_name(program).c_str()));
}

}  // namespace kt
