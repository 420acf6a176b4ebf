// The DOS services that name a file by its path: create, open, delete,
// rename, make directory. A file they open goes into the handle table.
#pragma once

#include <cstdint>

#include "platform/dos/dos_handles.h"
#include "platform/dos/drives.h"
#include "platform/pc.h"

namespace kt {

inline constexpr uint16_t DOSERR_INVALID_ACCESS = 12;

class DosPathCalls {
public:
    DosPathCalls(const DosDrives& drives, DosHandles& handles);

    uint16_t create(const char* path, uint16_t attributes, dos_handle* handle);
    uint16_t open(const char* path, uint8_t mode, dos_handle* handle);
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

private:
    // The resolution's answer, or refused on a CD-ROM.
    uint16_t writable_target(uint16_t found, const ResolvedPath& r) const;

    const DosDrives& drives_;
    HostFs& fs_;
    DosHandles& handles_;
};

}  // namespace kt
