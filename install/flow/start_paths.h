// Where the installer was started from and where its own program file lies.
#pragma once

// start_dir from the current drive and directory, upper case.
void read_start_dir();
// The directory part of a full program path, upper case; a drive root keeps
// its backslash ("D:\"), any other directory has none at the end.
void program_dir(char* out, const char* program_path);
// The program path made full (drive and directory of start_dir filled in
// where the path leaves them out), then cut to its directory into source_dir.
void read_source_dir(const char* program_path);
