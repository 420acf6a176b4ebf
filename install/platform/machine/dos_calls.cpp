// INT 21h's register-only services: drives, version, free space, country
// information and the program's end (the file services are pc_services.cpp's).
#include "platform/dos/country.h"
#include "platform/machine/machine.h"

namespace kt {
// Carry is cleared up front, so a case reports success unless it leaves through fail, which puts
// the error code in AX and sets carry.
void Machine::int21(Regs& r, void* buffer) {
    dos_service_entry();
    r.flags &= static_cast<uint16_t>(~FLAG_CARRY);
    auto fail = [&r](uint16_t err) {
        r.ax = err;
        r.flags |= FLAG_CARRY;
    };
    switch (reg_hi(r.ax)) {
    case 0x0E: {
        drives_.select(reg_lo(r.dx));
        int last = drives_.last_mapped() + 1;
        // AL gets the drive count, raised to at least 5, and AH is kept: last_mapped() of 2 gives
        // 3 and so 5, while 6 gives 7.
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (last < 5 ? 5 : last));
        return;
    }
    case 0x19:
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | drives_.current());
        return;
    case 0x30:
        r.ax = static_cast<uint16_t>(dos_minor_ << 8 | dos_major_);
        r.bx = 0xFF00;
        r.cx = 0;
        return;
    case 0x36: {
        // DL counts from 1 here, with 0 for the current drive: 3 becomes index 2.
        int drive = reg_lo(r.dx) == 0 ? drives_.current() : reg_lo(r.dx) - 1;
        DiskFree f = files_.disk_free(drive);
        r.ax = f.sectors_per_cluster;
        r.bx = f.free_clusters;
        r.cx = f.bytes_per_sector;
        r.dx = f.total_clusters;
        return;
    }
    case 0x4C:
        // Control does not run on into the next case, because terminate() ends in std::exit.
        terminate(reg_lo(r.ax));
    case 0x65: {
        uint16_t cp = r.bx, country = r.dx;
        if (reg_lo(r.ax) != 0x01 || !buffer || r.cx < 5) return fail(DOSERR_INVALID_FUNCTION);
        // FFFFh stands for the active code page or current country; other values must match
        // exactly.
        if ((cp != 0xFFFF && cp != ACTIVE_CODE_PAGE) || (country != 0xFFFF && country != country_))
            return fail(DOSERR_FILE_NOT_FOUND);
        r.cx = static_cast<uint16_t>(fill_country_info(country_, static_cast<uint8_t*>(buffer), r.cx));
        return;
    }
    default:
        return fail(DOSERR_INVALID_FUNCTION);
    }
}

}  // namespace kt
