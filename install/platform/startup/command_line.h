// The host's command line. Every option is one of the settings (settings.h)
// and wins over its environment variable: --cd PATH is the drive map's
// D=cd:PATH, --drive X=PATH one entry of it, --headless KT_BACKEND=headless,
// --script, --script-file, --report and --country their KT_ variables. Then
// --help (also /?, as DOS users type it) and --version. The DOS program
// sees no option; only a program that takes arguments gets the words after
// the options.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/startup/config.h"
#include "platform/startup/settings.h"

namespace kt {

// An unknown or malformed option; the message names it.
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    enum class Action { Run,
                        Help,
                        Version } action = Action::Run;
    std::map<std::string, SettingOption> settings;  // by variable name
    std::vector<DriveOption> drives;                // in the order given
    std::vector<std::string> dos_arguments;         // for a program that takes arguments
};

// Throws CommandLineError.
CommandLine parse_command_line(const std::vector<std::string>& arguments, bool program_takes_arguments);

// --help: the usage, every option with its setting, every setting, the
// program's own part (its keys) and the exit codes.
std::string help_text(const std::string& program, const DosProgramAbout& about);

// --version: the program, its build and the project's version.
std::string version_text(const std::string& program, const DosProgramAbout& about);

}  // namespace kt
