/*
 * Gives the shared variables their storage; all start as zero, so messages is null until set.
 */
#include "spine/state.h"

int16_t current_screen;
char start_dir[PATH_SIZE];
char source_dir[PATH_SIZE];
char dest_dir[PATH_SIZE];
char panel_text[4096];
int16_t install_size;

const BuildParameters* current_build;
const char* const* messages;
int16_t language_index;
