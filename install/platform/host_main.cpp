// The host's main(): builds the virtual PC from the environment, starts the
// DOS program with DOS's argv and ends the process with its return code.
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/cp437.h"
#include "platform/host_signals.h"
#include "platform/machine.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
    kt::watch_host_requests();
    kt::install_machine(kt::machine_from_environment_or_exit());
    std::vector<std::string> args;
    args.emplace_back(dos_program_path());
    // DOS passes its arguments in code page 437.
    for (int i = 1; i < argc; ++i) args.emplace_back(kt::utf8_to_cp437(argv[i]));
    std::vector<char*> dos_argv;
    for (std::string& a : args) dos_argv.push_back(a.data());
    dos_argv.push_back(nullptr);
    int code = dos_main(static_cast<int>(args.size()), dos_argv.data());
    kt::machine().terminate(code);
}
