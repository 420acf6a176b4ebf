// Unpacking the archive of the chosen size into dest_dir.
#pragma once

#include <cstdint>

extern char output_path[80];
extern uint32_t progress_file_done, progress_file_size;
extern uint32_t progress_read, progress_total;

// Unpacks the archive of install_size in the current language into dest_dir
// and rewrites install.dat there. After every write it runs one event_turn,
// calls `paint_progress` to redraw the progress display on draw_page, and
// flips the page.
void run_install(void (*paint_progress)());
void join_path(char* dest, const char* dir, const char* name);
void make_dir_path(char* path);
void enter_dir(const char* path);
