#include "platform/program_start.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/command_line.h"
#include "platform/config.h"
#include "platform/cp437.h"
#include "platform/host_console.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/settings.h"

namespace kt {
namespace {

[[noreturn]] void refuse(const std::string& why) {
    host_tell_user("kt: " + why + "\n", true);
    std::exit(2);
}

bool set(const char* name) {
    const char* v = setting(name);
    return v && *v;
}

// Where no drive was given and the program's folder holds none of its own
// files, that folder is most likely not the CD: one line says which folder
// D: took and how to give the CD; the run goes on as it would.
void hint_when_no_cd(const MachineConfig& c) {
    if (!dos_program_about.own_file || !dos_program_about.own_file(0)) return;
    const std::string folder = c.program_path.substr(0, c.program_path.rfind('\\') + 1);
    for (int n = 0; const char* name = dos_program_about.own_file(n); ++n) {
        ResolvedPath r;
        if (c.drives.resolve((folder + name).c_str(), r) == 0 && r.exists && !r.is_dir) return;
    }
    ResolvedPath place;
    c.drives.resolve(folder.c_str(), place);
    std::fprintf(stderr, "kt: %s (%s) holds none of the program's files (%s, ...); give the CD with --cd PATH\n",
                 folder.c_str(), place.host.c_str(), dos_program_about.own_file(0));
}

// The machine from the settings, or the run stops with "kt: <why>" and
// status 2 before the program starts. Every setting is read and the report
// file opened before a back end starts, so that a bad one opens no window.
std::unique_ptr<Machine> build_machine(const std::vector<DriveOption>& drives,
                                       const std::function<void(MachineConfig&)>& adjust) {
    try {
        MachineConfig config = config_from_environment(host_program_file(), setting, drives);
        if (adjust) adjust(config);
        if (!config.report_path.empty()) config.report = open_report_file(config.report_path);
        std::unique_ptr<Backend> backend = make_backend();
        // Once every setting is known to be good: a bad one is one line alone.
        if (drives.empty() && !set("KT_DRIVES")) hint_when_no_cd(config);
        return std::make_unique<Machine>(std::move(config), std::move(backend));
    } catch (const std::exception& e) {
        refuse(e.what());
    }
}

}  // namespace

void start_dos_program(const std::vector<std::string>& utf8_arguments,
                       const std::function<void(MachineConfig&)>& adjust) {
    CommandLine command;
    try {
        command = parse_command_line(utf8_arguments, dos_program_about.takes_arguments);
    } catch (const std::exception& e) {
        refuse(e.what());
    }
    if (command.action != CommandLine::Action::Run) {
        const std::string program = host_program_name();
        host_tell_user(command.action == CommandLine::Action::Help ? help_text(program, dos_program_about)
                                                                   : version_text(program, dos_program_about),
                       false);
        std::exit(0);
    }
    set_setting_options(std::move(command.settings));
    // A scripted run prints what each screen shows.
    if (set("KT_SCRIPT") || set("KT_SCRIPT_FILE")) host_connect_console();
    install_machine(build_machine(command.drives, adjust));
    std::vector<std::string> args;
    args.emplace_back(dos_program_path());
    // DOS passes its arguments in code page 437.
    for (const std::string& a : command.dos_arguments) args.emplace_back(utf8_to_cp437(a));
    std::vector<char*> dos_argv;
    for (std::string& a : args) dos_argv.push_back(a.data());
    dos_argv.push_back(nullptr);
    const int code = dos_main(static_cast<int>(args.size()), dos_argv.data());
    machine().terminate(code);
}

}  // namespace kt
