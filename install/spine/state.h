// The installer's state that every part shares: where it started, where it
// reads and writes, what the user chose, and the current language. Plain
// variables, set by the parts above and read by all of them.
#pragma once

#include <cstdint>

#include "spine/build.h"
#include "spine/message_numbers.h"
#include "spine/screen_numbers.h"

inline constexpr int PATH_SIZE = 80;

// A ScreenNumber: the screen shown, SCREEN_COUNT after the last.
extern int16_t current_screen;
extern char start_dir[PATH_SIZE];   // the DOS current directory at start
extern char source_dir[PATH_SIZE];  // the program's directory, where the archives lie
extern char dest_dir[PATH_SIZE];    // the install directory
extern char panel_text[4096];       // the text of the message panel
extern int16_t install_size;        // 0 Minimum, 1 Normal, 2 Large

extern const BuildParameters* current_build;
// The current language's message table (indexed by MessageNumber) and
// number; the language code above sets both.
extern const char* const* messages;
extern int16_t language_index;
