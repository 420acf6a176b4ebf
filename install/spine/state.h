// The installer's state that every part shares: where it started, where it
// reads and writes, what the user chose, and the current language. Plain
// variables, set by the parts above and read by all of them.
#pragma once

#include <cstdint>

#include "spine/build.h"

inline constexpr int PATH_SIZE = 80;

// 0 drive selection, 1 directory, 2 install size, 3 installation,
// 4 finished, 5 after the last screen.
extern int16_t current_screen;
inline constexpr int16_t SCREEN_COUNT = 5;
extern char start_dir[PATH_SIZE];   // the DOS current directory at start
extern char source_dir[PATH_SIZE];  // the program's directory, where the archives lie
extern char dest_dir[PATH_SIZE];    // the install directory
extern char panel_text[4096];       // the text of the message panel
extern int16_t install_size;        // 0 Minimum, 1 Normal, 2 Large

extern const BuildParameters* current_build;
// The current language's message table and number; the language code above
// sets both.
extern const char* const* messages;
extern int16_t language_index;
