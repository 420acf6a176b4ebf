// Runs a program as a shell would, with exactly the environment given (and
// a PATH), from a folder, with its standard output and error in files,
// for the tests of what the host does around the installer.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct HostRun {
    int status = -1;  // as waitpid gives it
    std::string out, err;
};

using Environment = std::map<std::string, std::string>;

// Starts `program` with `args`; standard output to `out`, error to `out`.err.
pid_t start_program(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                    const std::filesystem::path& out);

// Waits up to 30 s for `pid` (then kills it and fails the test); the wait status.
int finish_program(pid_t pid);

// Waits up to 30 s for `path` to exist while `pid` runs; whether it does.
bool wait_for_file(const std::filesystem::path& path, pid_t pid);

// Runs `program` to its end and collects what it printed.
HostRun run_program(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                    const std::filesystem::path& scratch);

// A scratch folder, removed at the end.
struct Scratch {
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::filesystem::path root;
};

std::string read_text(const std::filesystem::path& path);

}  // namespace e2e
