// The table of archives the extraction must handle as the format and its
// mends say: good ones (what must be on disk) and faulty ones (the fatal
// error's code and argument, and what stays on disk).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive_kit.h"

namespace kit {

inline const char* const ARCHIVE = "KESTR_E1.CMP";  // English, Minimum

struct Expect {
    bool ok;
    int16_t code = -1;
    std::string arg;  // "(none)" for errors without one
};

// The run's C: folder (dest_dir is C:\KESTRANE, already made) and the CD's.
struct Disks {
    std::filesystem::path c;
    std::filesystem::path cd;
};

// What a case asks of the machine beyond the files.
struct Knobs {
    uint64_t disk_limit = 0;     // bytes C: takes before writes come back short; 0 none
    uint32_t abort_at_turn = 0;  // the event turn at which the user aborts; 0 never
};

struct ArchiveCase {
    const char* what;
    std::function<void(const Disks&, Knobs&)> setup;
    Expect expect;
    // What must (or must not) be in C: afterwards.
    std::function<void(const std::filesystem::path& c)> check;
};

const std::vector<ArchiveCase>& archive_cases();

}  // namespace kit
