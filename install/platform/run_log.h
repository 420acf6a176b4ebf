// What a run made on its drives, for the exit report: every file and folder
// it created, and every file it overwrote, as it is at the end (a file made
// and deleted again, like the drive survey's probe, is not listed).
//
// The DOS services tell it about each change, by DOS path: before the call
// (so it knows whether the name existed before the run first touched it),
// and after a call that succeeded.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace kt {

class DosDrives;

class RunLog {
public:
    explicit RunLog(const DosDrives& drives) : drives_(drives) {}

    // Before a service that may change `dos_path`: its key ("C:\DIR\NAME"),
    // or nullopt for a path that names nothing on a drive.
    std::optional<std::string> before(const char* dos_path);
    // The service made the name: created, opened for writing, renamed to.
    void made(const std::optional<std::string>& key);
    // The service took the name away: deleted, renamed from.
    void gone(const std::optional<std::string>& key);

    // One line per file or folder still there, in path order:
    //   created=C:\KESTRANE\              (a folder ends in a backslash)
    //   created=C:\KESTRANE\KESTR.EXE 24000
    //   overwritten=C:\KESTRANE\INSTALL.DAT 58
    void write(std::ostream& report) const;

private:
    struct Entry {
        bool existed = false;  // before the run first touched the name
        bool made = false;
    };
    const DosDrives& drives_;
    std::map<std::string, Entry> entries_;
};

}  // namespace kt
