// DOS's file handles and file services over the drive map: create, open,
// read, write, close, delete, rename, make directory, find-first/next and
// the free-space figures. Handles 0-4 are the standard devices; writes to 1
// and 2 reach the host's stdout and stderr in UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/pc.h"

namespace kt {

// Size and free bytes of the host file system holding `folder`; false when
// it cannot be asked. Replaceable so that tests can show any disk.
using DiskSpaceFn = std::function<bool(const std::string& folder, HostDiskSpace& out)>;

// The four figures of INT 21h AH=36h.
struct DiskFree {
    uint16_t sectors_per_cluster = 0xFFFF, free_clusters = 0, bytes_per_sector = 0,
             total_clusters = 0;
};
// DOS's view of a disk: the smallest cluster (512 to 32768 bytes) that keeps
// the cluster count within 65524, counts capped there, so that every product
// of the figures stays below 2^31.
DiskFree disk_free_figures(uint64_t total, uint64_t available);

inline constexpr int DOS_HANDLE_COUNT = 20;    // FILES=20
inline constexpr uint32_t READ_AHEAD = 65536;  // one host read of a CD-ROM's file
inline constexpr uint16_t DOSERR_INVALID_ACCESS = 12;

class DosFiles {
public:
    explicit DosFiles(DosDrives& drives);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    void set_disk_space_source(DiskSpaceFn fn) { disk_space_ = std::move(fn); }
    // Caps the bytes this run may write to a drive (0 = A:).
    void set_write_limit(int drive, uint64_t bytes) { limits_[drive] = bytes; }

    uint16_t create(const char* path, uint16_t attributes, dos_handle* handle);
    uint16_t open(const char* path, uint8_t mode, dos_handle* handle);
    uint16_t close(dos_handle handle);
    uint16_t read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done);
    // A full disk gives a short count, not an error; a count of 0 cuts the
    // file at the current position, as DOS does.
    uint16_t write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done);
    // 42h: whence 0 start, 1 current, 2 end.
    uint16_t seek(dos_handle handle, int32_t offset, int whence, uint32_t* position);
    uint16_t remove(const char* path);
    uint16_t rename(const char* from, const char* to);
    uint16_t mkdir(const char* path);
    // The same services on paths resolved already (DosDrives::resolve, its
    // answer in `found`), for a caller that looks at a path before the
    // service changes it: one resolution serves both. Every answer is the
    // one the path's own service gives.
    uint16_t create(uint16_t found, const ResolvedPath& r, uint16_t attributes, dos_handle* handle);
    uint16_t open(uint16_t found, const ResolvedPath& r, uint8_t mode, dos_handle* handle);
    uint16_t remove(uint16_t found, const ResolvedPath& r);
    uint16_t rename(uint16_t found_from, const ResolvedPath& from, uint16_t found_to, const ResolvedPath& to);
    uint16_t mkdir(uint16_t found, const ResolvedPath& r);
    uint16_t find_first(const char* pattern, uint16_t attributes, DosFindData* found);
    uint16_t find_next(DosFindData* found);
    DiskFree disk_free(int drive) const;  // 0 = A:

    // Ends a pending CR on the console streams (end of the program).
    void flush_console();
    // True once when console text was written since the last call: the C
    // library may still hold it.
    bool take_unflushed() {
        const bool was = unflushed_;
        unflushed_ = false;
        return was;
    }
    // Closes every open file (end of the program).
    void close_all();

private:
    struct Handle;
    struct Search;
    std::optional<int> free_slot() const;
    uint16_t install(HostHandle file, int drive, bool readable, bool writable, dos_handle* handle);
    uint16_t writable_target(uint16_t found, const ResolvedPath& r) const;
    uint16_t read_ahead(Handle& h, uint8_t* buffer, uint16_t count, uint16_t* done);
    void console_write(int which, const uint8_t* data, size_t count);
    uint16_t next_match(Search& search, DosFindData* found);

    DosDrives& drives_;
    HostFs& fs_;
    DiskSpaceFn disk_space_;
    std::vector<Handle> handles_;
    std::map<int, uint64_t> limits_;  // drive -> bytes still writable
    // DOS never closes a search: the newest are kept, search N in slot N % 64.
    static constexpr size_t SEARCHES_KEPT = 64;
    std::vector<Search> searches_;
    uint32_t next_search_ = 1;
    // The last answer of HostFs::local_time: entries looked at together
    // mostly share their second.
    HostTime local_time(int64_t mtime);
    bool time_known_ = false;
    int64_t time_of_ = 0;
    HostTime time_;
    bool pending_cr_[3] = {};
    bool unflushed_ = false;  // console text in the C library's buffers
};

// Matches a file name against a DOS pattern the way find-first does: name and
// extension separately, '?' one character (or none at the end), '*' the rest
// of its part.
bool dos_pattern_match(std::string_view pattern, std::string_view name);

}  // namespace kt
