// The POSIX host's main(): the arguments are already UTF-8.
#include <string>
#include <vector>

#include "platform/program_start.h"

int main(int argc, char** argv) { kt::start_dos_program(std::vector<std::string>(argv + 1, argv + argc)); }
