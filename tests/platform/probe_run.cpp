/*
 * Runs the probe as a child process, through Win32 or through fork and exec, and blocks until it
 * ends. Both ways build the child's environment and send its output to files in tmp. Those files
 * are read back only after the wait, when the child can write no more.
 */
#include "probe_run.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kt_test {

#ifdef _WIN32

namespace {

// A host path of the build (a Unix one under Wine, whose Z: is the root)
// as Windows names it.
std::string windows_path(std::string path) {
    // For example /tmp/a becomes Z:\tmp\a, while a path that starts with a drive only has its
    // slashes turned.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

HANDLE inheritable_file(const std::string& path) {
    // CreateProcessA hands down only handles marked inheritable, hence the TRUE here.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(windows_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, 0, nullptr);
}

// This process's environment but its KT_ settings, then `env`: Windows
// needs its own variables to start a program.
std::string environment_block(const std::map<std::string, std::string>& env) {
    std::string block;
    char* all = GetEnvironmentStringsA();
    // The block is a run of strings that each end in a null, closed by an empty one, which is
    // where this loop stops.
    for (const char* v = all; *v; v += std::strlen(v) + 1)
        if (std::strncmp(v, "KT_", 3) != 0) block.append(v).push_back('\0');
    FreeEnvironmentStringsA(all);
    for (const auto& [k, v] : env) block.append(k + "=" + v).push_back('\0');
    // This second null ends the block.
    block.push_back('\0');
    return block;
}

}  // namespace

ProbeResult run_probe(const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& args, const TempDir& tmp, Console) {
    const std::string out_file = tmp / "stdout.txt", err_file = tmp / "stderr.txt";
    // With no application name passed, Windows takes the program from the first token of the
    // command line, so the quotes keep a path with spaces whole.
    std::string command = "\"" + windows_path(KT_PROBE_WIN) + "\"";
    for (const std::string& a : args) command += " \"" + a + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = INVALID_HANDLE_VALUE;
    start.hStdOutput = inheritable_file(out_file);
    start.hStdError = inheritable_file(err_file);
    std::string block = environment_block(env);
    PROCESS_INFORMATION process{};
    ProbeResult r;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, block.data(),
                                        windows_path(cwd).c_str(), &start, &process);
    // The child holds its own inherited copies, so the parent's are closed whether or not it
    // started.
    CloseHandle(start.hStdOutput);
    CloseHandle(start.hStdError);
    // A failed start leaves code at its initial -1, as a failed pipe() does on POSIX.
    if (!started) return r;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    r.code = static_cast<int>(code);
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    return r;
}

#else

ProbeResult run_probe(const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& args, const TempDir& tmp, Console console) {
    std::string out_file = tmp / "stdout.txt", err_file = tmp / "stderr.txt";
    int pipe_ends[2] = {-1, -1};
    if (console == Console::ClosedPipe && pipe(pipe_ends) != 0) return {};
    std::fflush(nullptr);  // what the test printed is not the child's to print again
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test runner does
        // Setup failures leave by _exit, so the forked copy of the test runs no exit handlers.
        // Each step has its own code from 120 to 124, which tells it from the probe's own result.
        if (chdir(cwd.c_str()) != 0) _exit(120);
        if (!freopen(out_file.c_str(), "w", stdout) || !freopen(err_file.c_str(), "w", stderr)) _exit(121);
        if (console == Console::FullDevice && !freopen("/dev/full", "w", stdout)) _exit(123);
        if (console == Console::ClosedPipe) {
            close(pipe_ends[0]);  // nobody reads: the first write fails
            // This replaces the file as descriptor 1, so out comes back empty for a closed pipe.
            if (dup2(pipe_ends[1], 1) != 1) _exit(124);
        }
        clearenv();
        setenv("PATH", "/usr/bin:/bin", 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        std::string probe = KT_PROBE;
        argv.push_back(probe.data());
        // execv wants writable char pointers, so the arguments are copied; the copy must not
        // change once argv points into it.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv returns only when it fails, which then ends the child with 122.
        execv(probe.c_str(), argv.data());
        _exit(122);
    }
    // The parent's read end counts as a reader as well, so it has to be closed before the wait for
    // the pipe to have none.
    if (console == Console::ClosedPipe) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
    ProbeResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported the way a shell does, so SIGTERM, 15, gives 143.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    return r;
}

#endif

}  // namespace kt_test
