#include "platform/startup/program_start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/dos/cp437.h"
#include "platform/host/host_console.h"
#include "platform/host/host_paths.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/startup/backend_choice.h"
#include "platform/startup/command_line.h"
#include "platform/startup/config.h"
#include "platform/startup/settings.h"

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

bool holds_file(const MachineConfig& c, const std::string& folder, const char* name) {
    ResolvedPath r;
    return c.drives.resolve((folder + name).c_str(), r) == 0 && r.exists && !r.is_dir;
}

// Whether the drive map someone gave holds a CD-ROM drive.
bool cd_given(const MachineConfig& c, const std::vector<DriveOption>& drives) {
    std::vector<DriveEntry> given;
    if (set("KT_DRIVES")) given = parse_drive_entries(setting("KT_DRIVES"), "KT_DRIVES");
    for (const DriveOption& o : drives)
        for (DriveEntry& e : parse_drive_entries(o.entry, o.option)) given.push_back(std::move(e));
    return std::any_of(given.begin(), given.end(), [&c](const DriveEntry& e) {
        const Drive* d = c.drives.drive(e.drive);
        return e.cdrom && d && d->cdrom;
    });
}

// Where the program's folder holds none of its own files, one line says so
// before the first screen: with no drive given, that folder (D:) is most
// likely not the CD; with a CD given, it is the wrong one, and another
// build's files there name the program that reads them. The run goes on as
// it would.
void say_what_the_folder_holds(const MachineConfig& c, bool no_drive_given, bool cd_was_given) {
    const DosProgramAbout& about = dos_program_about;
    if (!about.own_file || !about.own_file(0) || (!no_drive_given && !cd_was_given)) return;
    const std::string folder = c.program_path.substr(0, c.program_path.rfind('\\') + 1);
    for (int n = 0; const char* name = about.own_file(n); ++n)
        if (holds_file(c, folder, name)) return;
    ResolvedPath place;
    c.drives.resolve(folder.c_str(), place);
    const char* whose = nullptr;
    for (int n = 0; about.other_file && !whose; ++n) {
        const char* theirs = nullptr;
        const char* name = about.other_file(n, &theirs);
        if (!name) break;
        if (holds_file(c, folder, name)) whose = theirs;
    }
    if (whose)
        std::fprintf(stderr, "kt: %s (%s) holds %s\n", folder.c_str(), place.host.c_str(), whose);
    else
        std::fprintf(stderr, "kt: %s (%s) holds none of the program's files (%s, ...)%s\n", folder.c_str(),
                     place.host.c_str(), about.own_file(0), no_drive_given ? "; give the CD with --cd PATH" : "");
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
        std::unique_ptr<Backend> backend = make_backend(dos_program_about);
        // Once every setting is known to be good: a bad one is one line alone.
        say_what_the_folder_holds(config, drives.empty() && !set("KT_DRIVES"), cd_given(config, drives));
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
