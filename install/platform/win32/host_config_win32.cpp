// The Windows host's settings: the host's own drive letters as the DOS
// drives, the country from the user's locale.
#include <cstdlib>

#include "platform/startup/host_config.h"
#include "platform/win32/win32.h"

namespace kt {

void map_default_drives(DosDrives& drives, const std::string&, EnvFn) {
    // DOS's letters are Windows' letters: every fixed or removable drive is
    // a hard disk, every CD-ROM drive a CD-ROM. A: and B: stay floppies DOS
    // programs never see here, as the drive map holds C: to Z:.
    const DWORD letters = GetLogicalDrives();
    bool disk = false;
    for (int d = 2; d < DRIVE_COUNT; ++d) {
        if (!(letters & (1u << d))) continue;
        const std::string root = std::string(1, static_cast<char>('A' + d)) + ":\\";
        const UINT type = GetDriveTypeA(root.c_str());
        if (type == DRIVE_CDROM) {
            drives.map(d, root, true);
        } else if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK) {
            disk |= drives.map(d, root, false);
        }
    }
    if (!disk) throw ConfigError("no hard disk among the host's drives (set KT_DRIVES)");
}

uint16_t host_country(EnvFn) {
    // The user's country code is the telephone code, as DOS's country codes are.
    char code[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCOUNTRY, code, sizeof code) <= 0) return 1;
    const long n = std::strtol(code, nullptr, 10);
    return n >= 1 && n <= 999 ? static_cast<uint16_t>(n) : 1;
}

HostDefaults host_defaults() {
    return {
        "Windows' own drives under their letters: fixed and removable ones as hard disks, CD-ROM drives as "
        "CD-ROMs",
        "from the user's locale (Control Panel, Regional Settings)"};
}

}  // namespace kt
