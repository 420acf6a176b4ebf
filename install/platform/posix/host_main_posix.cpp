// The POSIX host's main(): the host's requests are watched before anything
// else starts; the arguments are already UTF-8.
#include <string>
#include <vector>

#include "platform/host_signals.h"
#include "platform/program_start.h"

int main(int argc, char** argv) {
    kt::watch_host_requests();
    kt::start_dos_program(std::vector<std::string>(argv + 1, argv + argc));
}
