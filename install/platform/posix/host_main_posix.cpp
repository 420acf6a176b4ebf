// The POSIX host's main(): the host's requests are watched before anything
// else starts; the arguments are already UTF-8.
#include <string>
#include <vector>

#include "platform/host/host_signals.h"
#include "platform/startup/program_start.h"

int main(int argc, char** argv) {
    kt::watch_host_requests();
    kt::start_dos_program(std::vector<std::string>(argv + 1, argv + argc));
}
