// A stand-in for the virtual PC's DOS file services over host folders, for
// harnesses that run the extraction without the whole platform (unit tests,
// the fuzzer, the benchmark). Drive letters map to folders; existing names
// are found case-insensitively and new ones are made upper case, as on DOS.
#pragma once

#include <cstdint>
#include <string>

void host_dos_reset();  // no drives, no limit
void host_dos_map(char drive, const std::string& folder);
void host_dos_set_current(const std::string& dos_dir);  // e.g. "C:\\KESTRANE"
std::string host_dos_current();                         // e.g. "C:\\KESTRANE"
// Bytes that may still be written before writes come back short (a full disk).
void host_dos_disk_limit(uint64_t bytes);
void host_dos_no_disk_limit();
// Drive C: keeps nothing: files and directories made there are accepted
// and forgotten, so a benchmark times the extraction without the host's
// file system.
void host_dos_null_disk(bool on);
// Set when a path tried to leave its drive's folder.
bool host_dos_escape_seen();
