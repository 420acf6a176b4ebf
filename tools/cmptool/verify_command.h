// cmptool verify: whether an installed game is still whole, against the CD
// it was installed from.
#pragma once

#include <string>
#include <vector>

namespace cmp {

// verify [--archive NAME] CD FOLDER. FOLDER is the game's folder as the
// installer made it from one of the CD's archives: the one NAME names, else
// the one whose files FOLDER holds the most of (the smaller on a tie). Every
// file of that archive must be there with its size and CRC; the archive's
// INSTALL.DAT is the installer's INSTALL.BAK, and INSTALL.DAT, which the
// installer rewrites (and the game may too), must only be there. Names each
// file missing or changed; 0 when none is, 1 when one is or the CD or the
// folder cannot be read, -1 for wrong arguments.
int verify_command(const std::vector<std::string>& args);

}  // namespace cmp
