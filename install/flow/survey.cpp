/*
 * Builds the table of usable drives from DOS free-space figures and a trial file. survey_drives
 * puts each letter through get_disk_free first and skips the drive at the first check it fails.
 * Survivors are packed into drive_list, so an index is not a drive number: if only C: and E: pass,
 * entry 1 holds drive 4.
 */
#include "flow/survey.h"

#include <cstdio>

#include "extract/archive_format.h"
#include "platform/pc.h"

DriveInfo drive_list[26];
int16_t drive_count;
int16_t selected_drive;
const uint32_t size_bytes[3] = {INSTALL_SIZE_BYTES[0], INSTALL_SIZE_BYTES[1], INSTALL_SIZE_BYTES[2]};
uint32_t required_space;
uint32_t free_space;

int16_t get_disk_free(int16_t drive, DiskFree* out) {
    Regs r;
    r.ax = 0x3600;
    // This call takes 1 for A: and 0 for the default drive, hence the added 1.
    r.dx = static_cast<uint16_t>(drive + 1);
    int86(0x21, r);
    if (r.ax == 0xFFFF) return -1;
    out->sectors_per_cluster = r.ax;
    out->free_clusters = r.bx;
    out->bytes_per_sector = r.cx;
    out->total_clusters = r.dx;
    return 0;
}

void survey_drives() {
    drive_count = 0;
    for (int16_t d = 2; d <= 25; ++d) {
        DiskFree disk;
        if (get_disk_free(d, &disk) != 0) continue;
        // Only a file actually created proves the drive writable: CD-ROMs,
        // write-protected and full disks all refuse it.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%c:\\quibbet.$~$", 'A' + d);
        dos_handle handle;
        if (dos_create(probe, DOS_ATTR_NORMAL, &handle) != 0) continue;
        dos_close(handle);
        dos_delete(probe);
        // 32-bit products: DOS caps its figures so that they cannot wrap.
        uint32_t cluster = static_cast<uint32_t>(disk.bytes_per_sector) * disk.sectors_per_cluster;
        DriveInfo& info = drive_list[drive_count];
        info.drive = d;
        // With 512-byte sectors, 8 per cluster, 10000 free clusters give 4096 * 10000 = 40960000
        // bytes.
        info.free_bytes = cluster * disk.free_clusters;
        info.total_bytes = cluster * disk.total_clusters;
        ++drive_count;
    }
}
