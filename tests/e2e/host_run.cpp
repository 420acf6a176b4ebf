/*
 * Launches a program as a child process and hands back its wait status and what it printed.
 * start_program forks and returns the pid at once; finish_program must then be called to reap the
 * child. In between, wait_for_file may watch the same pid, because it polls a process handle and
 * never reaps. Output goes through files, so it is read back only after the child has ended.
 */
#include "host_run.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

pid_t start_program(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                    const fs::path& out) {
    std::vector<std::string> settings{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp and argv point into these strings, so each vector of strings must be complete before
    // its pointers are taken: a later push_back could move them.
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test runner does
        // _exit ends the child without running the test runner's exit handlers or flushing its
        // copied buffers. Status 120 means a redirection failed, 121 that execve did.
        if (!freopen(out.c_str(), "w", stdout) || !freopen((out.string() + ".err").c_str(), "w", stderr)) _exit(120);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    return pid;
}

namespace {

constexpr auto PROGRAM_TIME_LIMIT = std::chrono::seconds(30);

// A handle on the process that becomes readable when it ends.
struct ProcessHandle {
    // An ended child can still be opened here as long as nobody has waited for it.
    explicit ProcessHandle(pid_t pid) : fd(pidfd_open(pid, 0)) {
        if (fd < 0) throw std::runtime_error("pidfd_open failed");
    }
    ~ProcessHandle() { close(fd); }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    // Whether the process ends within `limit`.
    bool ends_within(std::chrono::milliseconds limit) const {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(limit.count())) == 1;
    }
    int fd;
};

}  // namespace

int finish_program(pid_t pid) {
    int status = 0;
    if (!ProcessHandle(pid).ends_within(PROGRAM_TIME_LIMIT)) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "the program did not end";
    }
    // Needed after a kill too, or the child would stay a zombie.
    waitpid(pid, &status, 0);
    return status;
}

bool wait_for_file(const fs::path& path, pid_t pid) {
    const ProcessHandle process(pid);
    const auto deadline = std::chrono::steady_clock::now() + PROGRAM_TIME_LIMIT;
    while (!fs::exists(path)) {
        // The 1 ms poll also paces the loop. The file is checked once more because the program may
        // create it just before ending.
        if (std::chrono::steady_clock::now() > deadline || process.ends_within(std::chrono::milliseconds(1)))
            return fs::exists(path);
    }
    return true;
}

HostRun run_program(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                    const fs::path& scratch) {
    const fs::path out = scratch / "out.txt";
    HostRun r;
    r.status = finish_program(start_program(program, args, env, out));
    r.out = read_text(out);
    r.err = read_text(out.string() + ".err");
    return r;
}

Scratch::Scratch() {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
    std::string pattern = (fs::temp_directory_path() / "kt_host_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

Scratch::~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string read_text(const fs::path& path) {
    // A file that can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
