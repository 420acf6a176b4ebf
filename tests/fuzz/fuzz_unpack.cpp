// Feeds one archive through the whole install step (header, inflate, directory,
// entry walk, file writer, install.dat) on the shipped virtual PC over an
// in-memory disk that fills up at 16 MiB. Anything written outside the
// destination folder, or a host handle left open, stops the run as a finding.

#include <cstdint>

#include "fuzz_memory.h"
#include "spine/state.h"
#include "standins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mem = fuzz_memory::install(data, size);
    standins_reset();
    FatalError error{};
    run_install_caught(&error);
    fuzz_memory::check_confined(*mem);
    return 0;
}
