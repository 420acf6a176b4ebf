// The settings that differ by host, written once per host
// (posix/host_config_posix.cpp, win32/host_config_win32.cpp); the rest of
// the settings, and how KT_DRIVES maps folders, are the same everywhere
// (config.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "platform/startup/config.h"

namespace kt {

// The drives a run without KT_DRIVES gets. POSIX: C: = $HOME (else the
// current folder) and D: = a CD-ROM over the program's folder. Windows: the
// host's own drive letters. Throws ConfigError when there is no hard disk.
void map_default_drives(DosDrives& drives, const std::string& host_program, EnvFn env);

// The DOS country of the user's locale when KT_COUNTRY is not set.
uint16_t host_country(EnvFn env);

// What --help says the two above give this host's runs.
struct HostDefaults {
    const char* drives;   // the drive map without KT_DRIVES
    const char* country;  // the country without KT_COUNTRY
};
HostDefaults host_defaults();

}  // namespace kt
