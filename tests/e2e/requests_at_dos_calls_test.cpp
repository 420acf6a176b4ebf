// A request to end (the host's SIGTERM, a closed terminal) arriving during
// an install: the drive survey (a probe file made and removed in the root
// of each of 23 hard disks), the installation, the install.dat rewrite, the
// screens between. The machine takes a request only where the program next
// waits, so the run ends there with exit code 10 and its report, and nothing
// lies outside the install folder. A request after the program's last wait
// comes too late to be taken: the run ends as it would.
//
// The international build runs inside this test's process: each run is a
// fork of it starting the program as its host's main() does, with the
// request given as DOS call N begins, as the host's handler would give it.
// The runs are the same every time; real signals are in host_requests_test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "host_run.h"
#include "platform/host/host_signals.h"
#include "platform/machine/machine.h"
#include "platform/startup/program_start.h"
#include "request_bed.h"

namespace {

namespace fs = std::filesystem;

using e2e::read_text;
using e2e::Scratch;

constexpr int NO_REQUEST = 0;

// The DOS calls the run in this process has begun (each run is a fresh fork).
int dos_calls = 0;

struct ForkedRun {
    int status = -1;  // as waitpid gives it
    int calls = -1;   // the DOS calls the run began
};

// Runs the program in a fork with exactly `env`; a request to end comes as
// DOS call `request_at` (1: the first) begins. Output goes to `out` and
// `out`.err; the count of DOS calls comes back through a pipe at the exit.
ForkedRun run_in_fork(const e2e::Environment& env, const fs::path& out, int request_at) {
    int count_pipe[2];
    if (pipe(count_pipe) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);  // nothing of this process's buffers is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        close(count_pipe[0]);
        if (!freopen(out.c_str(), "w", stdout) || !freopen((out.string() + ".err").c_str(), "w", stderr)) _exit(120);
        clearenv();
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        const int count_fd = count_pipe[1];
        kt::start_dos_program({}, [request_at, count_fd](kt::MachineConfig& c) {
            c.before_dos_call = [request_at] {
                if (++dos_calls == request_at) kt::host_requests.fetch_or(kt::HOST_END, std::memory_order_relaxed);
            };
            // The count goes back; the process then ends as the program's does.
            c.exit_process = [count_fd](int) {
                if (write(count_fd, &dos_calls, sizeof dos_calls) != sizeof dos_calls) _exit(122);
            };
        });
    }
    close(count_pipe[1]);
    ForkedRun run;
    run.status = e2e::finish_program(pid);
    if (read(count_pipe[0], &run.calls, sizeof run.calls) != sizeof run.calls) run.calls = -1;
    close(count_pipe[0]);
    return run;
}

TEST(RequestsAtDosCalls, EndAtTheNextWaitAndLeaveNothingOutsideTheInstallFolder) {
    Scratch s;
    const e2e::RequestBed bed(s.root);
    // Through every screen to the end of the finished one.
    const e2e::Environment env = bed.env("key Enter; key Enter; key Enter; key Enter");
    const fs::path out = s.root / "out.txt";

    const ForkedRun whole = run_in_fork(env, out, NO_REQUEST);
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << read_text(out.string() + ".err");
    ASSERT_GT(whole.calls, 0);

    // The first request comes at the first call; each next one at the call
    // after those the run before it made, so that every place where the
    // run took a request, right or wrong, takes one. Once one has come too
    // late, each later call gets one, and none may be taken.
    bool too_late = false;
    for (int at = 1; at <= whole.calls;) {
        SCOPED_TRACE("a request to end at DOS call " + std::to_string(at) + " of " + std::to_string(whole.calls));
        bed.fresh_disks();
        const ForkedRun run = run_in_fork(env, out, at);
        ASSERT_TRUE(WIFEXITED(run.status)) << read_text(out.string() + ".err");
        bed.expect_nothing_outside_the_install_folder();
        const std::string report = read_text(bed.report());
        if (WEXITSTATUS(run.status) == 0) {
            EXPECT_NE(at, 1) << "the first request came too late";
            EXPECT_EQ(report.rfind("exit=0\ncwd=C:\\KESTRANE\n", 0), 0u) << report;
            EXPECT_TRUE(fs::exists(bed.disk('C') / "KESTRANE/INSTALL.DAT"));
            too_late = true;
            ++at;
        } else {
            EXPECT_FALSE(too_late) << "a request was taken after one that came too late";
            EXPECT_EQ(WEXITSTATUS(run.status), 10) << read_text(out.string() + ".err");
            EXPECT_EQ(report.rfind("exit=10\n", 0), 0u) << report;
            at = std::max(at, run.calls) + 1;
        }
        if (HasFailure()) return;  // the first request that goes wrong tells it
    }
}

}  // namespace
