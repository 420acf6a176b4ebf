// The layers' public headers, as the extraction reaches them: this builds.
#include "extract/extract.h"
#include "gfx/display.h"
#include "platform/pc.h"
#include "spine/state.h"

int layer_probe_allowed();
int layer_probe_allowed() { return PATH_SIZE; }
