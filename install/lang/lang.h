// The message tables and the parameters of the installer builds. Each
// program links one build's library, which defines build_parameters; start-up
// makes it the current build.
#pragma once

#include "spine/build.h"

inline constexpr int MESSAGE_COUNT = 34;

extern const BuildParameters build_parameters;
