/*
 * Forks a child that runs a program with its output sent to two files, then polls for its end and
 * hands back the raw wait status. Starting and finishing are separate calls so that a test can
 * signal the child in between; run_program chains them and reads the files once the wait is over.
 * A pid can be finished once, because the wait that returns its status also reaps it.
 */
#include "host_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

pid_t start_program(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                    const fs::path& out) {
    std::vector<std::string> settings{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
    // These pointers lead into settings, which must be complete first: a later push_back could
    // move the strings and leave them dangling.
    std::vector<char*> envp;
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
        if (!freopen(out.c_str(), "w", stdout) || !freopen((out.string() + ".err").c_str(), "w", stderr)) _exit(120);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails, so 121 means the program never started, and 120 a failed
        // redirection.
        _exit(121);
    }
    return pid;
}

int finish_program(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After 3000 polls 10 ms apart, SIGKILL lets the blocking wait below end and reap the child.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end";
    return status;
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
    std::string pattern = (fs::temp_directory_path() / "kt_host_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

Scratch::~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
