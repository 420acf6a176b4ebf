// The flow reaching into a private header of the toolkit: must not build.
#include "gfx/widget_internal.h"
