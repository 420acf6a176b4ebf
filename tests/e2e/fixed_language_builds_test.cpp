// The German and Dutch builds: one fixed language, no language choice, and
// the directory screen first when only one drive qualifies.
#include <gtest/gtest.h>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
namespace fs = std::filesystem;

struct Build {
    const char* program;
    const char* dir_help;  // how the directory screen's help begins (UTF-8)
    const char* default_dir;
    const char* labels;  // the install-size screen's buttons
};

// The builds differ in default folder as well as language: the German one installs to ORLAVEN, the
// Dutch one to KESTRANE.
const Build builds[] = {
    {KT_INSTALL_DE, "Geben Sie den Namen des Verzeichnisses ein", "C:\\ORLAVEN", "[Installation] [Ende]"},
    {KT_INSTALL_NL, "Tik naam in van de directory", "C:\\KESTRANE", "[Installeren] [Stoppen]"},
};

TEST(FixedLanguageBuilds, OneDriveOpensOnTheDirectoryScreenWithoutDrivesButton) {
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        Machine machine;
        machine.set_env("KT_COUNTRY", "33");  // never consulted
        // Enter accepts the directory on screen 1 and Esc leaves from screen 2. Quitting counts as
        // success, so the exit code is 0 and the current directory is still the root of C:.
        RunResult r = machine.run(b.program, {"key Enter", "key Esc"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.cwd, "C:\\");
        EXPECT_EQ(e2e::screens_shown(r.out), (std::vector<std::string>{"1", "2"})) << r.out;
        std::vector<std::string> first = e2e::first_lines_after_screens(r.out);
        ASSERT_FALSE(first.empty());
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(first[0].rfind(b.dir_help, 0), 0u) << first[0];
        // The newlines on both sides require the default folder to stand alone on its line.
        EXPECT_NE(r.out.find(std::string("\n") + b.default_dir + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(b.labels), std::string::npos) << r.out;
    }
}

TEST(FixedLanguageBuilds, TwoDrivesOpenOnTheDriveScreenWhereLeftAndRightDoNothing) {
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        Machine machine;
        // A second disk beside C: leaves a choice to make, so the drive screen comes first.
        machine.add_disk('E');
        RunResult r = machine.run(b.program, {"key Left", "key Right", "key Esc"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        // A single "0" shows that neither arrow key led to another screen.
        EXPECT_EQ(e2e::screens_shown(r.out), std::vector<std::string>{"0"}) << r.out;
    }
}

TEST(FixedLanguageBuilds, GermanBuildInstallsToOrlavenAndNamesItsStartCommand) {
    Machine machine;
    e2e::write_archive(machine.disk('D') / "KESTR_G1.CMP", {{"ORLAVEN.EXE", "game"}});
    // The three Enters accept the directory, the install size and the closing screen.
    RunResult r = machine.run(KT_INSTALL_DE, {"key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\ORLAVEN");
    EXPECT_TRUE(fs::exists(machine.disk('C') / "ORLAVEN" / "ORLAVEN.EXE"));
    EXPECT_NE(r.out.find("\n C:\n CD \\ORLAVEN\n ORLAVEN\n"), std::string::npos) << r.out;
}

TEST(FixedLanguageBuilds, DutchBuildReadsItsOwnArchive) {
    Machine machine;
    // No archive is put on D:, so the install has to fail, and the error text reveals which file
    // this build looks for.
    RunResult r = machine.run(KT_INSTALL_NL, {"key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
    EXPECT_NE(r.out.find("De volgende fout doet zich voor\n\nKan bestand \"D:\\KESTR_D1.CMP\" niet lezen."),
              std::string::npos)
        << r.out;
}

}  // namespace
