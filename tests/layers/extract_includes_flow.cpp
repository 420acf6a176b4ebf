// The extraction reaching up into the flow above it: must not build.
#include "flow/screens.h"
