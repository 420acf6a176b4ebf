// cmptool uninstall: takes away what an install made, as its exit report
// lists it, and only what is still as the install left it.
#pragma once

#include <string>
#include <vector>

namespace cmp {

// uninstall [--dry-run] REPORT. Removes each file the report lists as
// created whose size and CRC-32 are still the report's, then each folder it
// lists as created that is then empty, deepest first; keeps, and names with
// the reason, everything else it lists: a file changed since, a folder that
// holds anything (a saved game, say), a name that is now a link, a file
// that was there before the install. Acts only on the names the report
// lists, each below its drive's host folder, reached without following a
// link. 0 when it went through, 1 when the report cannot be used or a
// removal failed, -1 for wrong arguments.
int uninstall_command(const std::vector<std::string>& args);

}  // namespace cmp
