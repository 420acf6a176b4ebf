// The virtual PC's settings parsers on any text: the drive map and every
// other variable, read from an environment made of the input. A bad value
// must end in a ConfigError, never in another exception or a crash.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/startup/config.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> env;
const char* fake_env(const char* name) {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

// Folders the seeds' drive maps name, made in the current folder (the
// fuzzer's own paths are relative to it too, so it stays).
void make_folders() {
    static bool made = false;
    if (made)
        return;
    made = true;
    fs::create_directories(fs::path("c") / "games");
    fs::create_directories("cd");
}

}  // namespace

// Input: values separated by NUL bytes, for KT_DRIVES, KT_DISK_LIMIT,
// KT_DOS_VERSION, KT_COUNTRY, KT_MOUSE, LANG in that order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    make_folders();
    static const char* const names[] = {"KT_DRIVES", "KT_DISK_LIMIT", "KT_DOS_VERSION",
                                        "KT_COUNTRY", "KT_MOUSE", "LANG"};
    env.clear();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const char* name : names) {
        if (at > input.size())
            break;
        size_t end = input.find('\0', at);
        std::string value = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!value.empty())
            env[name] = value;
        at = end == std::string::npos ? input.size() + 1 : end + 1;
    }
    try {
        kt::MachineConfig c = kt::config_from_environment("cd/INSTALL", fake_env);
        if (c.drives.first_mapped() < 0)
            std::abort();  // a config without a drive must have been refused
    } catch (const kt::ConfigError&) {
    }
    try {
        kt::DosDrives drives;
        kt::parse_drive_map(env.count("KT_DRIVES") ? env["KT_DRIVES"] : "", drives);
    } catch (const kt::ConfigError&) {
    }
    return 0;
}
