// What a run made on its drives, for the exit report: every file and folder
// it created, and every file it overwrote, as it is at the end (a file made
// and deleted again, like the drive survey's probe, is not listed).
//
// The DOS services tell it about each change: before the call, with the
// path as the service resolved it (so it knows whether the name existed
// before the run first touched it), and after a call that succeeded.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "platform/dos/dos_handles.h"

namespace kt {

// The exit report's file, opened (created or emptied) as the run starts, so
// that a place that cannot take it stops the run before the program starts
// instead of after its work. Only a regular file takes it, on every host: a
// folder, a device, a FIFO or a pipe (where a reader might take it) is
// refused, as is a name in a missing folder.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReportFile = std::unique_ptr<std::FILE, CloseFile>;
// Throws std::runtime_error naming the file and the host's reason.
ReportFile open_report_file(const std::string& path);

class DosDrives;
struct ResolvedPath;

class RunLog {
public:
    struct Entry {
        bool existed = false;  // before the run first touched the name
        bool made = false;
        // The CRC of the bytes the run's last create of the name wrote, all
        // in order from its start (its handle is closed), and their count:
        // the report takes them for a file the host shows untouched since
        // (DosDrives::known_as_closed) and reads back only one whose size
        // differs.
        bool crc_known = false;
        bool changed_since_create = false;
        uint32_t size = 0, crc = 0;
    };

    explicit RunLog(const DosDrives& drives) : drives_(drives) {}

    // Whether the report will be written, so that the CRCs of written files
    // are wanted.
    void want_crcs(bool wanted) { want_crcs_ = wanted; }
    bool wants_crcs() const { return want_crcs_; }

    // Before a service that may change the path resolved as `r` (`found`:
    // the resolution's answer): the name's entry, kept under its key
    // ("C:\DIR\NAME"), or null for a path that names nothing on a drive.
    // Entries stay where they are, so the service's outcome needs no
    // second look-up.
    Entry* before(uint16_t found, const ResolvedPath& r);
    // The service made the name: created, opened for writing, renamed to.
    static void made(Entry* e) {
        if (e) {
            e->made = true;
            e->crc_known = false;
            e->changed_since_create = true;
        }
    }
    // The service took the name away: deleted, renamed from.
    static void gone(Entry* e) {
        if (e) {
            e->made = false;
            e->crc_known = false;
            e->changed_since_create = true;
        }
    }
    // A create of the name gave `handle`, whose writes the files count.
    void created(Entry* e, int handle);
    // `handle` is about to close: what its writes came to (`counted` false
    // when they were not all in order from the start).
    void closing(int handle, bool counted, uint32_t bytes, uint32_t crc);
    bool counts(int handle) const {
        return handle >= 0 && static_cast<size_t>(handle) < counting_.size() && counting_[handle] != nullptr;
    }

    // One line per file or folder still there, in path order:
    //   created=C:\KESTRANE\              (a folder ends in a backslash)
    //   created=C:\KESTRANE\KESTR.EXE 24000
    //   overwritten=C:\KESTRANE\INSTALL.DAT 58
    // then, when there is any, the host folder of each drive named and the
    // CRC-32 of each file listed, from its writes or else read back (one
    // that cannot be read has none):
    //   drive=C: /home/user/dos-c
    //   crc=C:\KESTRANE\KESTR.EXE 5A3C09E1
    void write(std::ostream& report) const;

private:
    const DosDrives& drives_;
    std::map<std::string, Entry> entries_;
    std::string key_;  // built here, copied only for a name seen first
    bool want_crcs_ = false;
    std::array<Entry*, DOS_HANDLE_COUNT> counting_{};  // by DOS handle: the name it created
};

}  // namespace kt
