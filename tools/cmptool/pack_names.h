// The names pack gives the files it finds: code page 437, ASCII letters in
// upper case, '\' between levels; and every rule by which the installer, on
// its DOS, would refuse one, each with its reason.
#pragma once

#include <filesystem>
#include <string>

namespace cmp {

// The longest default install folder ("C:\KESTRANE"), so the tightest room
// any build leaves for a name under it.
inline constexpr const char* DEFAULT_INSTALL_DIR = "C:\\KESTRANE";

// The stored name of `relative` (a path below the folder being packed), or
// an empty string with *problem set when a part has a character code page
// 437 lacks.
std::string stored_name_of(const std::filesystem::path& relative, std::string* problem);

// Why the installer would refuse the stored name, or an empty string.
std::string name_problem(const std::string& name);

// Whether the installer ever looks for an archive of this file name:
// KESTR_, a language letter (E F G S I D), a size digit (1 to 3), .CMP.
bool archive_name_looked_for(const std::string& file_name);

}  // namespace cmp
