// What the Windows host's two file systems (host_fs_win32.h) share: the
// seam's errors, the two forms of a path, times, final paths, and all that
// is done with an open file's own handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_fs.h"
#include "platform/win32/win32.h"

namespace kt::win32 {

HostError from_win32(DWORD e);
HostError last_error();

// The shared code's form of a path ("C:/GAMES", UTF-8) and Windows' own
// (ANSI, '\').
std::string to_shared(const std::string& ansi);
std::string to_windows(const std::string& utf8);
std::string below(const std::string& folder, const std::string& name);

// Seconds since 1970 from a FILETIME (100 ns units since 1601).
int64_t unix_seconds(const FILETIME& t);

// A stable number for a full path, case folded (NTFS and FAT are case
// insensitive): an identity where Windows gives no file number.
uint64_t path_identity(const std::string& ansi);

// The entry of a full path as FindFirstFile gives it, with its own
// spelling; false when there is none. It also matches wildcards, which no
// name passed here holds.
bool find_path(const std::string& full, WIN32_FIND_DATAA& found);

// Whether Windows tells the final path of an open handle
// (GetFinalPathNameByHandleA, looked up at run time: Vista and later, and
// Wine). Before Vista Windows has no links to files either.
bool tells_final_paths();
// The path Windows reaches through an open handle, every link resolved,
// without the "\\?\" prefix; false when it cannot tell.
bool final_path(HANDLE h, std::string& out);

// The calls that work on open files and on paths as given, the same
// whatever a folder handle is.
class Win32FsBase : public HostFs {
public:
    // The full path with each name in its own spelling (the long name, its
    // own case), so that one folder has one canonical form.
    bool canonical(const std::string& path, std::string& out) override;
    HostError read(HostHandle file, void* buffer, size_t count, size_t& done) override;
    HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) override;
    HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) override;
    HostError truncate_here(HostHandle file) override;
    bool disk_space(const std::string& folder, HostDiskSpace& out) override;
    HostTime local_time(int64_t mtime) override;

protected:
    // An open file's own handle; INVALID_HANDLE_VALUE for anything else.
    virtual HANDLE file_of(HostHandle handle) const = 0;
};

// Puts an open entry into the first free slot of a kind's table: its index
// is the handle the shared code holds.
template <typename Open>
HostHandle add_open(std::vector<std::unique_ptr<Open>>& table, Open o) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::make_unique<Open>(std::move(o));
            return static_cast<HostHandle>(i);
        }
    table.push_back(std::make_unique<Open>(std::move(o)));
    return static_cast<HostHandle>(table.size() - 1);
}

}  // namespace kt::win32
