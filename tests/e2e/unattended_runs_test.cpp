// Unattended runs that say what happened: an installer error the script has
// no step for ends the run with the installer's own exit code and its
// message on stderr, a block for the installation screen reaches it, a
// script that types what the directory screen does not take is refused or
// warned about, and the console text shows what was chosen.
#include <gtest/gtest.h>

#include <regex>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
namespace fs = std::filesystem;

struct Build {
    std::string program;
    char letter;  // its archives' language letter (the international build runs in English here)
    const char* aborted;
};
const Build builds[] = {
    {KT_INSTALL_INTL, 'E', "Installation aborted"},
    {KT_INSTALL_DE, 'G', "Installation abgebrochen"},
    {KT_INSTALL_NL, 'D', "Installatie is afgebroken"},
};

// One script for every build, whichever screens it shows.
const std::string large_by_screen = "on 0 { key Enter }; on 1 { key Enter }; on 2 { key 3; key Enter }; on 4 { key Enter }";

std::string archive(char letter, int size) { return std::string("KESTR_") + letter + std::to_string(size) + ".CMP"; }

std::string holds_none(const Machine& m) {
    return "kt: D:\\ (" + fs::canonical(m.disk('D')).string() + ") holds none of the program's files (KESTR_E1.CMP, ...)\n";
}

TEST(UnattendedRun, AnInstallerErrorTheScriptHasNoStepForEndsWithExitCode10AndItsLine) {
    const std::vector<std::string> scripts[] = {{large_by_screen}, {"key Enter", "key Enter", "key 3", "key Enter"}};
    struct Case {
        const char* what;
        bool archive;
        const char* disk_limit;
        std::string line;
    } cases[] = {
        {"no archive on the CD", false, nullptr,
         "kt: the installer stopped: File error reading from file \"D:\\KESTR_E3.CMP\".\n"},
        {"a full disk", true, "C:2000", "kt: the installer stopped: File error writing to file \"C:\\KESTRANE\\KESTR.EXE\".\n"},
    };
    for (const Case& c : cases) {
        for (const auto& script : scripts) {
            SCOPED_TRACE(std::string(c.what) + ", " + script[0]);
            Machine machine;
            if (c.archive) e2e::write_archive(machine.disk('D') / "KESTR_E3.CMP", {{"KESTR.EXE", std::string(9000, 'k')}});
            if (c.disk_limit) machine.set_env("KT_DISK_LIMIT", c.disk_limit);
            RunResult r = machine.run(KT_INSTALL_INTL, script);
            EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
            EXPECT_EQ(r.report_exit, 10);
            EXPECT_EQ(r.err, (c.archive ? "" : holds_none(machine)) + c.line);
            EXPECT_NE(r.out.find("== Message ==\n"), std::string::npos) << r.out;
        }
    }
    // Every build ends the same way, in its own words.
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        Machine machine;
        e2e::write_archive(machine.disk('D') / archive(b.letter, 1), {{"KESTR.EXE", "x"}});
        RunResult r = machine.run(b.program, {large_by_screen});
        EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
        EXPECT_NE(r.err.find("kt: the installer stopped: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("D:\\" + archive(b.letter, 3)), std::string::npos) << r.err;
    }
}

TEST(UnattendedRun, ABlockForTheInstallationScreenAbortsItAsAUsersEscWould) {
    std::vector<e2e::ArchiveFile> many;
    for (int i = 0; i < 200; ++i) many.push_back({"F" + std::to_string(i) + ".DAT", std::string(20000, char('a' + i % 26))});
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        Machine machine;
        e2e::write_archive(machine.disk('D') / archive(b.letter, 1), many);
        RunResult r = machine.run(b.program, {"on 0 { key Enter }; on 1 { key Enter }; on 2 { key Enter }; on 3 { key Esc }"});
        EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
        EXPECT_EQ(r.err, std::string("kt: the installer stopped: ") + b.aborted + "\n");
        EXPECT_EQ(e2e::screens_shown(r.out).back(), "3");
        // Its first look at the keys, after the first file.
        EXPECT_TRUE(fs::exists(machine.disk('C') / (b.letter == 'G' ? "ORLAVEN" : "KESTRANE") / "F0.DAT"));
        EXPECT_FALSE(fs::exists(machine.disk('C') / (b.letter == 'G' ? "ORLAVEN" : "KESTRANE") / "F1.DAT"));
    }
}

TEST(UnattendedRun, TextTheDirectoryScreenDoesNotTakeIsRefusedInItsBlockAndWarnedAboutElsewhere) {
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        Machine machine;
        RunResult r = machine.run(b.program, {"on 0 { key Enter }", "on 1 { key Esc; type \\my games; key Enter }"});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");  // refused before the start
        EXPECT_EQ(r.err, "kt: KT_SCRIPT line 2: screen 1 does not take \" \" in the text it edits (in \"type \\my games\")\n");
    }
    // Plain steps meet the screen only as they run: one line, and the
    // editor drops the blank as it would a person's.
    Machine machine;
    e2e::write_archive(machine.disk('D') / "KESTR_E1.CMP", {{"KESTR.EXE", "x"}});
    RunResult r = machine.run(KT_INSTALL_INTL, {"key Enter", "key Esc", "type \\my games", "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "kt: script line 3: \"Screen 1: directory\" ignores the typed \" \"\n");
    EXPECT_EQ(r.cwd, "C:\\MYGAMES");
}

TEST(UnattendedRun, TheConsoleTextShowsTheFolderAsTypedAndTheSizesWithTheOneChosen) {
    Machine machine;
    e2e::write_archive(machine.disk('D') / "KESTR_E2.CMP", {{"KESTR.EXE", "x"}});
    RunResult r = machine.run(KT_INSTALL_INTL, {"key Enter", "key Esc", "type games", "key Enter", "key 2", "key Enter", "key Enter"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // The directory screen offers the default name and says what Enter took.
    EXPECT_NE(r.out.find("\nC:\\KESTRANE\n[Continue] [Quit] \n> C:\\GAMES\n== Screen 2: install size ==\n"),
              std::string::npos)
        << r.out;
    // The size screen: the three sizes, the one chosen, the space free and
    // needed; then the size Enter took.
    const std::regex sizes(
        "\nInstall to C:\\\\GAMES\n"
        "> Minimum - 3,072K\n"
        "  Normal  - 8,192K\n"
        "  Large   - 21,504K\n"
        "Disk Free Space: Your system [0-9,]+K, Minimum 3,072K\n"
        "\\[Install\\] \\[Quit\\] \n"
        "> Normal  - 8,192K\n"
        "Disk Free Space: Your system [0-9,]+K, Minimum 8,192K\n"
        "== Screen 3: installation ==\n");
    EXPECT_TRUE(std::regex_search(r.out, sizes)) << r.out;
}

}  // namespace
