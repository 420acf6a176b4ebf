// The extraction over the real virtual PC instead of the stand-in for DOS:
// a machine whose C: (hard disk) and D: (CD-ROM) are folders of a scratch
// directory, on a virtual clock that moves only when waited for. For tests
// and fuzzers that must go through the platform's own file layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/host_fs.h"

namespace pc_kit {

struct PcSetup {
    std::filesystem::path root;             // holds c/ and d/, both made here
    std::function<void()> before_dos_call;  // runs as every DOS service begins
    int64_t c_limit = -1;                   // bytes C: may take; -1 no limit
    std::shared_ptr<kt::HostFs> fs;         // null: the host's own
};

// Installs the machine, the current directory D:\.
void install_pc(const PcSetup& setup);
void remove_pc();
// The DOS current drive and directory, e.g. "C:\KESTRANE".
std::string pc_current();

}  // namespace pc_kit
