// Choosing the language: from the DOS country at start-up, by the flag
// buttons and by the Left and Right keys on the drive screen.
#pragma once

#include <cstdint>

void detect_language();
void set_language(int16_t n);
void select_language(int16_t n);
void cycle_language(int16_t delta);
// One flag button per language the build carries, in language order.
void layout_language_buttons();
// A build of one language: its one table from the start.
void use_build_language();
