// The virtual PC's settings: the environment's variables under the command
// line's options (settings.h), all documented in docs/platform.md:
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
#include <vector>

#include "platform/machine/machine.h"

namespace kt {

// A setting that cannot be used; the message names the variable.
struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a setting; null: the run's settings (tests pass their own).
using EnvFn = const char* (*)(const char* name);

// A drive the command line gives, the same as one KT_DRIVES entry:
// "--cd PATH" is D=cd:PATH, "--drive X=PATH" is X=PATH.
struct DriveOption {
    std::string option;  // as the user wrote it, for messages: "--cd", "--drive"
    std::string entry;   // "D=cd:PATH"
};

// Throws ConfigError. `host_program` is the program file (for D: and argv[0]).
// The drive map is KT_DRIVES (or the host's default drives) with each
// option's drive in place of the same letter. A hard disk whose folder is,
// holds or lies inside a CD-ROM drive's folder is refused in a map someone
// gave (an install could overwrite the CD through it).
MachineConfig config_from_environment(const std::string& host_program, EnvFn env = nullptr,
                                      const std::vector<DriveOption>& drive_options = {});

// One drive of a map, and where it was given ("KT_DRIVES", "--cd").
struct DriveEntry {
    int drive;  // 2 = C:
    std::string folder;
    bool cdrom;
    std::string source;
};

// Reads "C=/folder;D=cd:/folder" (empty entries are skipped); throws
// ConfigError naming `source` for a malformed entry or a letter given twice.
std::vector<DriveEntry> parse_drive_entries(const std::string& value, const std::string& source);

// Parses one KT_DRIVES value into `drives`; throws ConfigError.
void parse_drive_map(const std::string& value, DosDrives& drives);

// Throws ConfigError for a hard disk that is, holds or lies inside the
// folder of a CD-ROM drive.
void check_drives_apart(const DosDrives& drives);

// argv[0] as DOS gives it: the program file's place on the drive map,
// upper case, ".EXE" added to a name without extension; a program on no
// mapped drive lies in the root of the first CD-ROM drive (else of the
// first drive).
std::string dos_program_path_for(const DosDrives& drives, const std::string& host_program);

}  // namespace kt
