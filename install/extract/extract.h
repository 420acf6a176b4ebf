// Unpacking the archive of the chosen size into dest_dir.
#pragma once

#include <cstdint>

#include "spine/build.h"

extern char output_path[80];
extern uint32_t progress_file_done, progress_file_size;
extern uint32_t progress_read, progress_total;

// Unpacks the archive of install_size in the current language into dest_dir
// and rewrites install.dat there. After every write it runs one event_turn,
// calls `paint_progress` to redraw the progress display on draw_page, and
// flips the page.
void run_install(void (*paint_progress)());
// The archive of a language and an install size (0 Minimum .. 2 Large) as
// the build names it, "KESTR_F2.CMP": 13 bytes with the terminating zero.
void format_archive_name(char* name, const BuildParameters& build, int16_t language, int16_t size);
// The same for an archive letter, which another build's language may have.
void format_archive_name_for_letter(char* name, const BuildParameters& build, char letter, int16_t size);
void join_path(char* dest, const char* dir, const char* name);
void make_dir_path(char* path);
void enter_dir(const char* path);
