// Unpacking the archive of the chosen size into dest_dir.
#pragma once

#include <cstdint>

extern char output_path[80];
extern uint32_t progress_file_done, progress_file_size;
extern uint32_t progress_read, progress_total;

void run_install();
// The archive of a language and an install size (0 Minimum .. 2 Large) as
// the build names it, "KESTR_F2.CMP": 13 bytes with the terminating zero.
void format_archive_name(char* name, int16_t language, int16_t size);
void join_path(char* dest, const char* dir, const char* name);
void make_dir_path(char* path);
void enter_dir(const char* path);
