// The virtual PC's settings from the environment (all documented in
// docs/platform.md):
//   KT_DRIVES      drive map, "C=/path;D=cd:/path"; default C: = $HOME and
//                  D: = CD-ROM over the folder holding the program (on
//                  Windows: the host's own hard disks and CD-ROM drives)
//   KT_DOS_VERSION DOS version "6.22" (default) or e.g. "3.20"
//   KT_COUNTRY     country code; default from LC_ALL, LC_MESSAGES, LANG
//                  (on Windows: the user's locale)
//   KT_MOUSE       "none" for a PC without a mouse driver
//   KT_DISK_LIMIT  "C:100000;D:..." bytes each drive may take in this run
//   KT_REPORT      file that receives "exit=N" and "cwd=C:\DIR" at the end
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/machine.h"

namespace kt {

// A setting that cannot be used; the message names the variable.
struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a variable through the host environment (tests pass their own).
using EnvFn = const char* (*)(const char* name);

// Throws ConfigError. `host_program` is the program file (for D: and argv[0]).
MachineConfig config_from_environment(const std::string& host_program, EnvFn env = nullptr);

// Parses one KT_DRIVES value into `drives`; throws ConfigError.
void parse_drive_map(const std::string& value, DosDrives& drives);

// argv[0] as DOS gives it: the program file's place on the drive map,
// upper case, ".EXE" added to a name without extension; a program on no
// mapped drive lies in the root of the first CD-ROM drive (else of the
// first drive).
std::string dos_program_path_for(const DosDrives& drives, const std::string& host_program);

}  // namespace kt
