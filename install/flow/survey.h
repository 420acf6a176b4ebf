// The drives the game can be installed to, and the two disk figures the
// install-size screen compares.
#pragma once

#include <cstdint>

struct DriveInfo {
    int16_t drive;  // 0 = A:, 2 = C:, ... 25 = Z:
    uint32_t free_bytes;
    uint32_t total_bytes;
};

extern DriveInfo drive_list[26];
extern int16_t drive_count;
extern int16_t selected_drive;
extern const uint32_t size_bytes[3];
extern uint32_t required_space;
extern uint32_t free_space;

struct DiskFree {
    uint16_t sectors_per_cluster, free_clusters, bytes_per_sector, total_clusters;
};

// DOS get disk free space; -1 for a drive that does not exist.
int16_t get_disk_free(int16_t drive, DiskFree* out);
// Every drive from C: to Z: that exists and takes a file in its root.
void survey_drives();
