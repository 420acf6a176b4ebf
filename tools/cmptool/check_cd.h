// Whether a folder (or a CD's ISO 9660 image) holds a complete CD for one
// installer build: every archive that build's languages and sizes can ask
// for, each decoding cleanly through the installer's own checks, and the
// autorun's files; strays near the archive names, and another build's
// archives, are named.
#pragma once

#include <string>
#include <vector>

namespace cmp {

// check-cd CD BUILD (intl, de or nl). Reports each file on stdout and
// everything missing or broken; 0 when the CD is complete, 1 when it is not,
// -1 for wrong arguments, 2 for an unknown build.
int check_cd_command(const std::vector<std::string>& args);

}  // namespace cmp
