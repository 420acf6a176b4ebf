// A window back end that lives in a module of its own, loaded at run time
// only when a window is wanted: the SDL window (kt_sdl_backend.so) brings
// SDL and the display's libraries with it, which a headless run never maps.
// The module lies beside the program (a build folder) or in the program's
// lib folder (an installed package).
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace kt {

// Bumped whenever backend.h's interfaces change: a module from another
// build is refused, not called.
inline constexpr int WINDOW_MODULE_ABI = 1;

// The SDL window from its module. Null, after one line on stderr saying
// why, when the module or a library it needs cannot be loaded, or when it
// opens no window (no display).
std::unique_ptr<Backend> make_sdl_window();

}  // namespace kt

// What the module exports: its back end for a window titled `title`, owned
// by the caller; null (having said why) when it opens none or `abi` is not
// its own.
extern "C" kt::Backend* kt_open_window_backend(int abi, const char* title);
