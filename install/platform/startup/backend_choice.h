// The one place that chooses the run's back end (startup/backend_choice.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/pc.h"

namespace kt {

// Chosen from KT_BACKEND ("headless" or "sdl"); see README. A headless
// input script may name the program's screens (DosProgramAbout). Throws
// std::runtime_error for a run nobody could answer: headless by default
// (no display) and no script.
std::unique_ptr<Backend> make_backend(const DosProgramAbout& program);

// --help's account of KT_BACKEND: the back ends of this build and which one
// a run gets by default.
std::string backend_help();

}  // namespace kt
