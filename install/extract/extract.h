// Unpacking the archive of the chosen size into dest_dir.
#pragma once

#include <cstdint>

extern char output_path[80];
extern uint32_t progress_file_done, progress_file_size;
extern uint32_t progress_read, progress_total;

void run_install();
void join_path(char* dest, const char* dir, const char* name);
void make_dir_path(char* path);
void enter_dir(const char* path);
