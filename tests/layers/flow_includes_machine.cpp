// The flow reaching into the machine behind pc.h: must not build.
#include "platform/machine/machine.h"
