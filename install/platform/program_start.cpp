#include "platform/program_start.h"

#include "platform/config.h"
#include "platform/cp437.h"
#include "platform/host_signals.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace kt {

void start_dos_program(const std::vector<std::string>& utf8_arguments) {
    watch_host_requests();
    install_machine(machine_from_environment_or_exit());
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
