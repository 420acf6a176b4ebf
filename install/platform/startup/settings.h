// The run's settings: the environment's KT_ variables, under the values
// the command line gave for them (an option wins over its variable; every
// option is one of these settings, command_line.h).
#pragma once

#include <map>
#include <string>

namespace kt {

// The value of a setting, or null when it is not set: the option's value
// when one gave it, else the environment's.
const char* setting(const char* name);

// What to call a setting in a message: the option that gave it ("--country")
// or the variable's own name.
std::string setting_name(const char* name);

// An option's value for a setting, and the option as the user wrote it.
struct SettingOption {
    std::string value;
    std::string option;
};

// Start-up only, before anything reads a setting.
void set_setting_options(std::map<std::string, SettingOption> options);

}  // namespace kt
