// The message tables and the parameters of the installer builds. Each
// program links one build's library, which defines build_parameters; start-up
// makes it the current build.
#pragma once

#include "spine/build.h"
#include "spine/message_numbers.h"

extern const BuildParameters build_parameters;
