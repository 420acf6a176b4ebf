#include "platform/program_start.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/config.h"
#include "platform/cp437.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace kt {
namespace {

// The machine from the settings, or the run stops with "kt: <why>" and
// status 2 before the program starts. Every setting is read and the report
// file opened before a back end starts, so that a bad one opens no window.
std::unique_ptr<Machine> build_machine() {
    try {
        MachineConfig config = config_from_environment(host_program_file());
        if (!config.report_path.empty()) config.report = open_report_file(config.report_path);
        return std::make_unique<Machine>(std::move(config), make_backend());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kt: %s\n", e.what());
        std::exit(2);
    }
}

}  // namespace

void start_dos_program(const std::vector<std::string>& utf8_arguments) {
    install_machine(build_machine());
    std::vector<std::string> args;
    args.emplace_back(dos_program_path());
    // DOS passes its arguments in code page 437.
    for (const std::string& a : utf8_arguments) args.emplace_back(utf8_to_cp437(a));
    std::vector<char*> dos_argv;
    for (std::string& a : args) dos_argv.push_back(a.data());
    dos_argv.push_back(nullptr);
    const int code = dos_main(static_cast<int>(args.size()), dos_argv.data());
    machine().terminate(code);
}

}  // namespace kt
