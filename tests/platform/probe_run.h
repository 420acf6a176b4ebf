// The platform's probe program (probe_main.cpp) run as a process of its own
// through the host's real entry, on every host: in `cwd`, with the settings
// of `env` and nothing else of the project's (the test's own KT_ settings
// are not passed on), and `args`; its exit code and what it wrote to
// standard output and error come back (in files of `tmp`).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace kt_test {

struct ProbeResult {
    int code = -1;
    std::string out, err;
};

// Where the probe's standard output goes: a file, or (on POSIX hosts) a
// pipe nobody reads or a full device.
enum class Console { File,
                     ClosedPipe,
                     FullDevice };

ProbeResult run_probe(const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& args, const TempDir& tmp, Console console = Console::File);

}  // namespace kt_test
