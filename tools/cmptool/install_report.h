// An installer's exit report (KT_REPORT) as the uninstall reads it: what the
// run created or overwrote, as the lines
//   created=C:\KESTRANE\                 (a folder)
//   created=C:\KESTRANE\KESTR.EXE 24000
//   overwritten=C:\KESTRANE\INSTALL.DAT 58
// list it, and the lines after them: the host folder of each drive
// (drive=C: /home/user/dos-c) and each file's CRC-32
// (crc=C:\KESTRANE\KESTR.EXE 5A3C09E1). Paths are DOS's, in code page 437.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cmp {

struct ReportEntry {
    std::string path;  // "C:\KESTRANE\KESTR.EXE"; a folder without its last backslash
    bool folder = false;
    bool created = false;  // else overwritten: it was there before the run
    uint64_t size = 0;
    bool has_crc = false;
    uint32_t crc = 0;
};

struct InstallReport {
    std::map<char, std::string> drives;  // 'C' -> its host folder
    std::vector<ReportEntry> entries;    // in the report's order
};

// Raises FormatError naming the line that is not of the report's form, or
// why the file cannot be read. Other lines (exit=, cwd=) are passed over.
InstallReport read_install_report(const std::string& path);

}  // namespace cmp
