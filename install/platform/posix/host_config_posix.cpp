// The POSIX host's settings: the program file from /proc, the home folder
// as C:, the country from the locale variables.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/country.h"
#include "platform/host_config.h"

namespace kt {

const char* host_path_separators() { return "/"; }

std::string host_program_file() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "INSTALL";
    return std::string(buf, static_cast<size_t>(n));
}

bool host_not_a_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string host_current_folder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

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

}  // namespace kt
