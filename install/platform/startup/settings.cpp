#include "platform/startup/settings.h"

#include <cstdlib>

namespace kt {
namespace {

// Set once at start-up, read from then on: the command line's values.
std::map<std::string, SettingOption>& options() {
    static std::map<std::string, SettingOption> given;
    return given;
}

}  // namespace

const char* setting(const char* name) {
    const auto it = options().find(name);
    return it != options().end() ? it->second.value.c_str() : std::getenv(name);
}

std::string setting_name(const char* name) {
    const auto it = options().find(name);
    return it != options().end() ? it->second.option : std::string(name);
}

void set_setting_options(std::map<std::string, SettingOption> given) { options() = std::move(given); }

}  // namespace kt
