// The Windows window back end: the shown page through GDI in the 4:3 shape
// of a monitor, keys and mouse from the window's messages, real time from
// the performance counter.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace kt {

// Registers the window class and opens the window; when that fails it
// prints one line naming the reason on stderr and returns nullptr, and the
// factory runs headless instead.
std::unique_ptr<Backend> make_gdi_backend();

}  // namespace kt
