// cmptool pack [--level N] FOLDER ARCHIVE: every file below FOLDER into one
// archive, refused whole (nothing written) when the installer would refuse
// any name, with warnings for what a DOS user would trip over.
#pragma once

#include <string>
#include <vector>

namespace cmp {

// 0 when packed; -1 for wrong arguments, 2 for a bad level. Raises
// ToolError.
int pack_command(const std::vector<std::string>& args);

}  // namespace cmp
