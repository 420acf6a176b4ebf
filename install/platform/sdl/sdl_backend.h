// The SDL2 window back end: the shown page in the DAC's colours, scaled to
// the 4:3 shape of a monitor, with host keys and mouse fed to the machine.
// Programs reach it through its module (sdl_module.cpp), so that only a run
// that opens the window loads SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace kt {

// Opens the window's video subsystem and a window titled `title`. When no
// display is available (SDL_Init fails) or the window cannot open, it prints
// one line naming the reason on stderr and returns nullptr: the factory then
// falls back to the headless back end, so a run on a machine without a
// display still works.
std::unique_ptr<Backend> make_sdl_backend(const std::string& title);

}  // namespace kt
