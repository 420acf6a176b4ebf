/*
 * Answers the DOS calls from the one global fake_dos, which a test fills beforehand and inspects
 * afterwards. Nothing here resets it, so state left by one test is still there for the next.
 */
#include "fake_dos.h"

#include <cstring>

#include "platform/pc.h"

FakeDos fake_dos;

void int86(uint8_t intno, Regs& r) {
    if (intno != 0x21) return;
    switch (reg_hi(r.ax)) {
    case 0x19:
        r.ax = static_cast<uint16_t>(0x1900 | fake_dos.current_drive);
        break;
    case 0x36: {
        // DL counts from 1 for A:, so 3 (C:) looks up key 2; 0, the default drive, would look up
        // -1.
        int drive = reg_lo(r.dx) - 1;
        fake_dos.free_space_asked.push_back(drive);
        auto it = fake_dos.disks.find(drive);
        if (it == fake_dos.disks.end()) {
            r.ax = 0xFFFF;
            break;
        }
        r.ax = it->second.sectors_per_cluster;
        r.bx = it->second.free_clusters;
        r.cx = it->second.bytes_per_sector;
        r.dx = it->second.total_clusters;
        break;
    }
    default:
        break;
    }
}

uint16_t dos_getcwd(uint8_t, char buffer[64]) {
    std::strncpy(buffer, fake_dos.current_dir.c_str(), 63);
    buffer[63] = '\0';
    return 0;
}

uint16_t dos_create(const char* path, uint16_t, dos_handle* handle) {
    fake_dos.created.push_back(path);
    auto it = fake_dos.disks.find(path[0] - 'A');
    // The attempt is already logged in created when it is refused, and *handle stays unset.
    if (it == fake_dos.disks.end() || !it->second.writable) return DOSERR_ACCESS_DENIED;
    fake_dos.present.insert(path);
    *handle = 5;
    return 0;
}

uint16_t dos_close(dos_handle) { return 0; }

uint16_t dos_delete(const char* path) {
    fake_dos.present.erase(path);
    return 0;
}
