// Starting the DOS program, shared by every host's process entry (which
// first watches the host's requests, host_signals.h): builds the virtual PC
// from the settings, passes DOS's argv (argv[0] is the program's DOS path,
// the others converted from UTF-8 to code page 437) to dos_main and ends the
// process with its return code.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kt {

struct MachineConfig;

// `adjust` changes the machine's configuration once the settings have made
// it: tests that run the program inside their own process hook its DOS calls
// or its exit there.
[[noreturn]] void start_dos_program(const std::vector<std::string>& utf8_arguments,
                                    const std::function<void(MachineConfig&)>& adjust = {});

}  // namespace kt
