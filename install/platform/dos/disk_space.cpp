/*
 * Works out how much a drive can take from the host's figures and the per-drive caps in limits_. A
 * writer asks allowed first and reports the bytes really put to spent, which lowers the cap.
 * disk_free reads the same cap, so its answer shrinks as the run writes.
 */
#include "platform/dos/disk_space.h"

#include <algorithm>

namespace kt {

DiskFree disk_free_figures(uint64_t total, uint64_t available) {
    constexpr uint64_t max_clusters = 65524;
    uint64_t bytes_per_cluster = 512;
    while (total / bytes_per_cluster > max_clusters && bytes_per_cluster < 32768) bytes_per_cluster *= 2;
    // At 16384 bytes 1 GiB still makes 65536 clusters, so the size doubles once more and the count
    // becomes 32768.
    uint64_t total_clusters = std::min(total / bytes_per_cluster, max_clusters);
    uint64_t free_clusters = std::min(available / bytes_per_cluster, max_clusters);
    DiskFree f;
    f.sectors_per_cluster = static_cast<uint16_t>(bytes_per_cluster / 512);
    f.bytes_per_sector = 512;
    f.total_clusters = static_cast<uint16_t>(total_clusters);
    f.free_clusters = static_cast<uint16_t>(free_clusters);
    return f;
}

DosDiskSpace::DosDiskSpace(const DosDrives& drives)
    : drives_(drives), source_([&fs = drives.fs()](const std::string& folder, HostDiskSpace& out) {
          return fs.disk_space(folder, out);
      }) {}

size_t DosDiskSpace::allowed(int drive, size_t count) const {
    auto limit = limits_.find(drive);
    if (limit == limits_.end()) return count;
    return static_cast<size_t>(std::min<uint64_t>(count, limit->second));
}

void DosDiskSpace::spent(int drive, size_t put) {
    auto limit = limits_.find(drive);
    // put must not exceed what allowed returned, or the unsigned cap wraps round to a huge one.
    if (limit != limits_.end()) limit->second -= put;
}

DiskFree DosDiskSpace::disk_free(int drive) const {
    const Drive* d = drives_.drive(drive);
    if (!d) return DiskFree{};
    HostDiskSpace space;
    // A failed query starts again from a fresh HostDiskSpace, dropping anything half filled in.
    if (!source_ || !source_(d->root, space)) space = {};
    if (d->cdrom) space.available = 0;
    auto limit = limits_.find(drive);
    if (limit != limits_.end()) space.available = std::min(space.available, limit->second);
    return disk_free_figures(space.total, space.available);
}

}  // namespace kt
