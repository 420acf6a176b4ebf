// The SDL window as a module of its own (kt_sdl_backend.so): the back-end
// factory loads it only when a window is wanted.
#include <cstdio>

#include "platform/backend/backend_module.h"
#include "platform/sdl/sdl_backend.h"

extern "C" [[gnu::visibility("default")]] kt::Backend* kt_open_window_backend(int abi, const char* title) {
    if (abi != kt::WINDOW_MODULE_ABI) {
        std::fprintf(stderr, "The window's module is from another build; running without one.\n");
        return nullptr;
    }
    return kt::make_sdl_backend(title ? title : "Setup").release();
}
