// A build with one fixed language has no language buttons and no flags.
#include "lang/lang.h"

const uint8_t* const flag_bitmaps[5] = {};
