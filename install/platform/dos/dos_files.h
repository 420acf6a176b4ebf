// DOS's file services over the drive map, as one machine holds them: the
// handle table with its standard devices (dos_handles.h, dos_console.h),
// the services on paths (dos_path_calls.h), find-first/next (dos_search.h)
// and the free-space figures and write caps (disk_space.h).
#pragma once

#include <cstdint>

#include "platform/dos/disk_space.h"
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/dos_path_calls.h"
#include "platform/dos/dos_search.h"
#include "platform/dos/drives.h"
#include "platform/pc.h"

namespace kt {

// Forwards each service to the member that does the work. paths_ resolves a path and installs the
// opened file in handles_, which sends device output to console_ and asks space_ how much a write
// may put on a drive. The DosDrives passed in must outlive this object, because the destructor
// still closes files through its file system.
class DosFiles {
public:
    explicit DosFiles(DosDrives& drives);
    ~DosFiles();
    // Copying is barred because handles_ and paths_ hold references to other members, which in a
    // copy would still point into the first object.
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    void set_disk_space_source(DiskSpaceFn fn) { space_.set_source(std::move(fn)); }
    // Caps the bytes this run may write to a drive (0 = A:).
    void set_write_limit(int drive, uint64_t bytes) { space_.set_write_limit(drive, bytes); }

    uint16_t create(const char* path, uint16_t attributes, dos_handle* handle) {
        return paths_.create(path, attributes, handle);
    }
    uint16_t open(const char* path, uint8_t mode, dos_handle* handle) { return paths_.open(path, mode, handle); }
    uint16_t close(dos_handle handle) { return handles_.close(handle); }
    uint16_t read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
        return handles_.read(handle, buffer, count, done);
    }
    uint16_t write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
        return handles_.write(handle, buffer, count, done);
    }
    uint16_t seek(dos_handle handle, int32_t offset, int whence, uint32_t* position) {
        return handles_.seek(handle, offset, whence, position);
    }
    uint16_t remove(const char* path) { return paths_.remove(path); }
    uint16_t rename(const char* from, const char* to) { return paths_.rename(from, to); }
    uint16_t mkdir(const char* path) { return paths_.mkdir(path); }
    // `found` is what DosDrives::resolve returned for `r`. A nonzero value ends the call with an
    // error before the host file system is touched, so a failed resolution can be passed straight
    // in.
    uint16_t create(uint16_t found, const ResolvedPath& r, uint16_t attributes, dos_handle* handle) {
        return paths_.create(found, r, attributes, handle);
    }
    uint16_t open(uint16_t found, const ResolvedPath& r, uint8_t mode, dos_handle* handle) {
        return paths_.open(found, r, mode, handle);
    }
    uint16_t remove(uint16_t found, const ResolvedPath& r) { return paths_.remove(found, r); }
    uint16_t rename(uint16_t found_from, const ResolvedPath& from, uint16_t found_to, const ResolvedPath& to) {
        return paths_.rename(found_from, from, found_to, to);
    }
    uint16_t mkdir(uint16_t found, const ResolvedPath& r) { return paths_.mkdir(found, r); }
    uint16_t find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
        return searches_.find_first(pattern, attributes, found);
    }
    uint16_t find_next(DosFindData* found) { return searches_.find_next(found); }
    DiskFree disk_free(int drive) const { return space_.disk_free(drive); }  // 0 = A:

    void flush_console() { console_.flush(); }
    bool take_unflushed() { return console_.take_unflushed(); }
    // Standard devices stay open and the console is not flushed here, unlike close() on console
    // output.
    void close_all() { handles_.close_all(); }
    void count_writes(dos_handle handle) { handles_.count_writes(handle); }
    // Ask before close(), which resets the slot and its count. On false, `bytes` and `crc` keep
    // their old values.
    bool counted_writes(dos_handle handle, uint32_t& bytes, uint32_t& crc) const {
        return handles_.counted_writes(handle, bytes, crc);
    }

private:
    // The order matters: handles_ refers to console_ and space_, and paths_ to handles_, so each
    // is built after what it refers to and destroyed before it.
    DosConsole console_;
    DosDiskSpace space_;
    DosHandles handles_;
    DosPathCalls paths_;
    DosSearches searches_;
};

}  // namespace kt
