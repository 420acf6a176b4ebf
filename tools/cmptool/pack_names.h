// The names pack gives the files it finds: code page 437, ASCII letters in
// upper case, '\' between levels; and every rule by which the installer, on
// its DOS, would refuse one, each with its reason.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "installer_builds.h"

namespace cmp {

// The longest default install folder of the builds (their rows' game
// names), so the tightest room any build leaves for a name under it.
inline constexpr const char* DEFAULT_INSTALL_DIR = KT_LONGEST_INSTALL_DIR;

// The stored name of `relative` (a path below the folder being packed), or
// an empty string with *problem set when a part has a character code page
// 437 lacks.
std::string stored_name_of(const std::filesystem::path& relative, std::string* problem);

// Why the installer would refuse the stored name, or an empty string.
std::string name_problem(const std::string& name);

// Whether one part of a stored name is a name as DOS users write them: a
// base of 1 to 8 characters, then a dot and 1 to 3 more, no blank.
bool is_8_3_name(const std::string& part);
// Whether every part of a stored name ('\' between them) is one.
bool is_8_3_path(const std::string& name);

// The names of an archive's files and of the folders they lie in, as DOS
// finds them (whatever the ASCII case). A name cannot be both.
class NameTree {
public:
    // Adds a stored name; returns the name already there that its own or
    // one of its folders' names clashes with, or "" when none does.
    std::string add(const std::string& name);

private:
    std::set<std::string> files_, folders_;
};

// Whether the installer ever looks for an archive of this file name:
// KESTR_, a language letter (E F G S I D), a size digit (1 to 3), .CMP.
bool archive_name_looked_for(const std::string& file_name);

}  // namespace cmp
