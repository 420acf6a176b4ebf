// The POSIX host's settings: the home folder as C:, the program's folder as
// the CD, the country from the locale variables.
#include "platform/dos/country.h"
#include "platform/host/host_paths.h"
#include "platform/startup/host_config.h"

namespace kt {

void map_default_drives(DosDrives& drives, const std::string& host_program, EnvFn env) {
    const char* home = env("HOME");
    if (!home || !*home || !drives.map(2, home, false)) {
        const std::string cwd = host_current_folder();
        if (cwd.empty() || !drives.map(2, cwd, false))
            throw ConfigError("no drive C: (HOME is not a folder; set KT_DRIVES)");
    }
    const size_t slash = host_program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/"
                                                                             : host_program.substr(0, slash);
    drives.map(3, folder, true);
}

uint16_t host_country(EnvFn env) { return country_from_locale(env("LC_ALL"), env("LC_MESSAGES"), env("LANG")); }

HostDefaults host_defaults() {
    return {"C: the home folder ($HOME, else the current folder), D: the program's folder as a CD-ROM",
            "from LC_ALL, LC_MESSAGES or LANG"};
}

}  // namespace kt
