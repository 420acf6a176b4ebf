// The flags on the international build's language buttons; the German and
// Dutch builds carry none.
#include "gfx/display.h"
#include "lang/lang.h"

extern const Image flag_english[];
extern const Image flag_french[];
extern const Image flag_spanish[];
extern const Image flag_italian[];

#include "flag_pictures.cpp"

const uint8_t* const flag_bitmaps[5] = {flag_english, flag_french, nullptr, flag_spanish, flag_italian};
