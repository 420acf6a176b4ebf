// The installer's run as its host sees it: a request to end at any moment
// of an install, a console nobody reads any more, and a drive map that
// would let an install write over its own CD.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "installer_run.h"

namespace {

namespace fs = std::filesystem;

const std::string install = KT_INSTALL_INTL;

using e2e::read_text;
using e2e::Scratch;

// Every name in a folder, sorted.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

pid_t start(const e2e::Environment& env, const fs::path& out) { return e2e::start_program(install, {}, env, out); }
int finish(pid_t pid) { return e2e::finish_program(pid); }

// A SIGTERM at any moment of a run: the drive survey (a probe file made and
// removed in the root of each of 23 hard disks), the installation and the
// install.dat rewrite, the wait on the finished screen. The run either ends
// at its next wait with exit code 10 and its report, or, before main()
// watches for requests, dies without having written anything; nothing lies
// outside the install folder either way.
TEST(HostRequests, TermAtAnyMomentLeavesNothingOutsideTheInstallFolder) {
    Scratch s;
    fs::create_directories(s.root / "cd");
    e2e::write_archive(s.root / "cd/KESTR_E1.CMP", {{"KESTR.EXE", std::string(40000, 'k')},
                                                    {"DATA\\LEVEL1.DAT", std::string(70000, 'l')},
                                                    {"INSTALL.DAT", "PATH=X\r\nLANGUAGE=ENG\r\n"}});
    std::string map = "D=cd:" + (s.root / "cd").string();
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (letter != 'D') map += ";" + std::string(1, letter) + "=" + (s.root / std::string(1, letter)).string();
    int died = 0, ended = 0;
    for (int offset_us = 0; offset_us <= 60000; offset_us += 250) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(offset_us) + " us");
        for (char letter = 'C'; letter <= 'Z'; ++letter)
            if (letter != 'D') {
                fs::remove_all(s.root / std::string(1, letter));
                fs::create_directories(s.root / std::string(1, letter));
            }
        fs::remove(s.root / "report.txt");
        // The script leaves the run waiting on the finished screen.
        const pid_t pid = start({{"KT_BACKEND", "headless"},
                                 {"KT_COUNTRY", "1"},
                                 {"KT_IDLE_LIMIT", "20"},
                                 {"KT_DRIVES", map},
                                 {"KT_REPORT", (s.root / "report.txt").string()},
                                 {"KT_SCRIPT", "key Enter; key Enter; key Enter"}},
                                s.root / "out.txt");
        const timespec pause{0, offset_us * 1000L};
        nanosleep(&pause, nullptr);
        kill(pid, SIGTERM);
        const int status = finish(pid);

        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            if (letter == 'D') continue;
            const std::set<std::string> root = names_in(s.root / std::string(1, letter));
            if (letter == 'C')
                EXPECT_TRUE(root.empty() || root == std::set<std::string>{"KESTRANE"}) << *root.begin();
            else
                EXPECT_TRUE(root.empty()) << letter << ": " << *root.begin();
        }
        EXPECT_EQ(names_in(s.root / "cd"), std::set<std::string>{"KESTR_E1.CMP"});
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGTERM);
            EXPECT_FALSE(fs::exists(s.root / "report.txt"));
            EXPECT_TRUE(names_in(s.root / "C").empty());
            ++died;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10) << read_text(s.root / "out.txt.err");
        const std::string report = read_text(s.root / "report.txt");
        EXPECT_EQ(report.rfind("exit=10\n", 0), 0u) << report;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("created=") == 0 || line.find("overwritten=") == 0) {
                EXPECT_NE(line.find("=C:\\KESTRANE\\"), std::string::npos) << line;
            }
        }
        ++ended;
    }
    std::cout << "  " << died << " runs died before main(), " << ended << " ended with exit code 10\n";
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
