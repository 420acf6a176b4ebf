// Feeds one archive through the whole install step (header, inflate, directory,
// entry walk, file writer, install.dat) into a private temporary machine.
// Anything written outside the destination folder, or a path that tried to
// leave its drive, stops the run as a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "host_dos.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

void check_confined() {
    if (host_dos_escape_seen()) {
        std::fprintf(stderr, "a path tried to leave its drive\n");
        std::abort();
    }
    fuzz_scratch::check_confined();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = fuzz_scratch::make("kt-fuzz");
    fuzz_scratch::lay_out(data, size);
    host_dos_reset();
    host_dos_map('C', (root / "c").string());
    host_dos_map('D', (root / "d").string());
    host_dos_set_current("D:\\");
    host_dos_disk_limit(16u << 20);  // a hostile stream fills a small disk, not the host's
    standins_reset();
    FatalError error{};
    run_install_caught(&error);
    check_confined();
    return 0;
}
