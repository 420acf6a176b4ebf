// The extraction over the shipped virtual PC: a machine whose C: (hard disk)
// and D: (CD-ROM) are folders of a scratch directory, on the host's file
// system or another behind the same seam (the in-memory one of
// tests/platform/support), on a virtual clock that moves only when waited
// for. For the tests, fuzz targets and benchmarks of the extraction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/host_fs.h"

namespace pc_kit {

struct PcSetup {
    std::filesystem::path root;             // an existing folder; its c/ and d/ are made when missing
    std::function<void()> before_dos_call;  // runs as every DOS service begins
    int64_t c_limit = -1;                   // bytes C: may take; -1 no limit
    std::shared_ptr<kt::HostFs> fs;         // null: the host's own
};

// Installs the machine, the current directory D:\.
void install_pc(const PcSetup& setup);
void remove_pc();
// From now on C: takes only so many more bytes (a full disk).
void limit_c(uint64_t bytes);
// The DOS current drive and directory, e.g. "C:\KESTRANE".
std::string pc_current();

}  // namespace pc_kit
