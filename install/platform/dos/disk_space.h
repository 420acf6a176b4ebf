// What a drive can take: the free-space figures of INT 21h AH=36h, and the
// caps a run may put on the bytes written to a drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/dos/drives.h"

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

class DosDiskSpace {
public:
    explicit DosDiskSpace(const DosDrives& drives);

    void set_source(DiskSpaceFn fn) { source_ = std::move(fn); }
    // Caps the bytes this run may write to a drive (0 = A:).
    void set_write_limit(int drive, uint64_t bytes) { limits_[drive] = bytes; }

    // How many of `count` bytes a write to the drive may put, and the
    // bytes it did put, taken from the drive's cap.
    size_t allowed(int drive, size_t count) const;
    void spent(int drive, size_t put);

    // A CD-ROM has no free space; a capped drive no more than its cap.
    DiskFree disk_free(int drive) const;  // 0 = A:

private:
    const DosDrives& drives_;
    DiskSpaceFn source_;
    std::map<int, uint64_t> limits_;  // drive -> bytes still writable
};

}  // namespace kt
