// Feeds one archive through the whole install step over the real virtual
// PC's file layer (drive map, DOS paths, host calls relative to open
// folders) on a scratch folder; after every input nothing may exist outside
// the destination folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "platform_pc.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = fuzz_scratch::make("kt-fuzz-pc", pc_kit::remove_pc);
    pc_kit::remove_pc();
    fuzz_scratch::lay_out(data, size);
    // A hostile stream fills a small disk, not the host's.
    pc_kit::install_pc({root, nullptr, 16 << 20, nullptr});
    standins_reset();
    FatalError error{};
    run_install_caught(&error);
    fuzz_scratch::check_confined();
    return 0;
}
