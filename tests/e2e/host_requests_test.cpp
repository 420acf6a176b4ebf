// The installer's run as its host sees it: a real request to end, a console
// nobody reads any more, and a drive map that would let an install write
// over its own CD.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "installer_run.h"
#include "request_bed.h"

namespace {

namespace fs = std::filesystem;

const std::string install = KT_INSTALL_INTL;

using e2e::read_text;
using e2e::Scratch;

pid_t start(const e2e::Environment& env, const fs::path& out) { return e2e::start_program(install, {}, env, out); }
int finish(pid_t pid) { return e2e::finish_program(pid); }

// A real SIGTERM, sent at once (before main() may watch for requests) and
// once the install folder exists (the run then waits on the finished
// screen, if not still installing). A run either ends at its next wait with
// exit code 10 and its report, or, killed before main() watches, dies
// without having written anything; nothing lies outside the install folder
// either way. Requests at every DOS call are in requests_at_dos_calls_test.
TEST(HostRequests, ARealTermLeavesNothingOutsideTheInstallFolder) {
    Scratch s;
    const e2e::RequestBed bed(s.root);
    const e2e::Environment env = bed.env("key Enter; key Enter; key Enter");
    for (const bool at_once : {true, false}) {
        SCOPED_TRACE(at_once ? "SIGTERM at once" : "SIGTERM once C:\\KESTRANE exists");
        bed.fresh_disks();
        const pid_t pid = start(env, s.root / "out.txt");
        if (!at_once) {
            EXPECT_TRUE(e2e::wait_for_file(bed.disk('C') / "KESTRANE", pid));
        }
        kill(pid, SIGTERM);
        const int status = finish(pid);
        bed.expect_nothing_outside_the_install_folder();
        if (WIFSIGNALED(status)) {
            EXPECT_TRUE(at_once);
            EXPECT_EQ(WTERMSIG(status), SIGTERM);
            EXPECT_FALSE(fs::exists(bed.report()));
            EXPECT_TRUE(fs::is_empty(bed.disk('C')));
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10) << read_text(s.root / "out.txt.err");
        EXPECT_EQ(read_text(bed.report()).rfind("exit=10\n", 0), 0u) << read_text(bed.report());
    }
}

// More console text than a pipe holds: the installer goes on writing after
// `head -1` has gone, its writes fail, and the install is complete.
TEST(HostRequests, AClosedConsoleStopsOnlyTheConsole) {
    Scratch s;
    fs::create_directories(s.root / "c");
    fs::create_directories(s.root / "cd");
    std::vector<e2e::ArchiveFile> files;
    for (int i = 0; i < 2000; ++i) files.push_back({"DATA\\FILE" + std::to_string(i) + ".DAT", std::to_string(i)});
    e2e::write_archive(s.root / "cd/KESTR_E1.CMP", files);
    std::ofstream(s.root / "run.sh")
        << "KT_BACKEND=headless KT_COUNTRY=1 KT_IDLE_LIMIT=5 KT_DRIVES='C=" << (s.root / "c").string() << ";D=cd:"
        << (s.root / "cd").string() << "' KT_REPORT='" << (s.root / "report.txt").string()
        << "' KT_SCRIPT='key Enter; key Enter; key Enter; key Enter' '" << install << "' 2>'"
        << (s.root / "err.txt").string() << "' | head -1 >'" << (s.root / "first.txt").string() << "'\n"
        << "exit ${PIPESTATUS[0]}\n";
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/bash", "bash", (s.root / "run.sh").c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    const int status = finish(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(s.root / "err.txt");
    EXPECT_EQ(read_text(s.root / "first.txt"), "== Screen 0: drive selection ==\n");
    EXPECT_EQ(read_text(s.root / "report.txt").rfind("exit=0\ncwd=C:\\KESTRANE\n", 0), 0u);
    int installed = 0;
    for (const auto& e : fs::directory_iterator(s.root / "c/KESTRANE/DATA")) installed += e.is_regular_file();
    EXPECT_EQ(installed, 2000);
    EXPECT_TRUE(fs::exists(s.root / "c/KESTRANE/INSTALL.DAT"));
}

// C: and D: over one folder, the root as the destination: the archive
// would unpack over itself. The map is refused before the installer starts.
TEST(HostRequests, AHardDiskOverTheCdFolderIsRefused) {
    Scratch s;
    fs::create_directories(s.root / "both/sub");
    e2e::write_archive(s.root / "both/KESTR_E1.CMP", {{"KESTR_E1.CMP", "not an archive"}});
    const std::string archive = read_text(s.root / "both/KESTR_E1.CMP");
    const std::string both = (s.root / "both").string(), sub = (s.root / "both/sub").string();
    for (const std::string& map : {"C=" + both + ";D=cd:" + both, "C=" + both + ";D=cd:" + sub,
                                   "C=" + sub + ";D=cd:" + both}) {
        SCOPED_TRACE(map);
        const pid_t pid = start({{"KT_BACKEND", "headless"},
                                 {"KT_IDLE_LIMIT", "5"},
                                 {"KT_DRIVES", map},
                                 {"KT_SCRIPT", "key Enter; key Esc; key Enter; key Enter; key Enter"}},
                                s.root / "out.txt");
        const int status = finish(pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(read_text(s.root / "out.txt"), "");
        const std::string err = read_text(s.root / "out.txt.err");
        EXPECT_EQ(err.rfind("kt: the hard disk C: (", 0), 0u) << err;
        EXPECT_NE(err.find("the CD-ROM drive D: ("), std::string::npos) << err;
        EXPECT_EQ(read_text(s.root / "both/KESTR_E1.CMP"), archive);
    }
}

}  // namespace
