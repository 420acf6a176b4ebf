// Starting the DOS program, shared by every host's process entry (which
// first watches the host's requests, host_signals.h): builds the virtual PC
// from the settings, passes DOS's argv (argv[0] is the program's DOS path,
// the others converted from UTF-8 to code page 437) to dos_main and ends the
// process with its return code.
#pragma once

#include <string>
#include <vector>

namespace kt {

[[noreturn]] void start_dos_program(const std::vector<std::string>& utf8_arguments);

}  // namespace kt
