// The screen sequence of the international build: forward, back through the
// Drives button, every way out, and the fatal-error exit, each checked by the
// exit code and the DOS directory the user is left in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
using Script = std::vector<std::string>;
namespace fs = std::filesystem;

// The macro must expand to the host path of the built installer: it is handed to the machine as
// the program to run, and one test also copies the file from there with fs::copy_file.
const std::string install = KT_INSTALL_INTL;

// The 3000 bytes of KESTR.EXE are compared with the installed file's size in the forward test, and
// DATA\LEVEL1.DAT makes the installer create a subdirectory.
std::vector<e2e::ArchiveFile> game_files() {
    return {
        {"KESTR.EXE", std::string(3000, 'k')},
        {"DATA\\LEVEL1.DAT", "level one\r\n"},
        {"README", "read me\r\n"},
    };
}

// 200 files of 20000 bytes come to 4,000,000 bytes, enough work that an abort a few ticks in finds
// F0.DAT on the disk and F199.DAT not yet there. A much smaller set could be finished before the
// abort arrives.
std::vector<e2e::ArchiveFile> many_files() {
    std::vector<e2e::ArchiveFile> files;
    for (int i = 0; i < 200; ++i) files.push_back({"F" + std::to_string(i) + ".DAT", std::string(20000, char('a' + i % 26))});
    return files;
}

// The first script is taken by value and extended, so a table row passed in stays as it was and
// can be used again in the next turn of a loop.
Script concat(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GoogleTest builds a new fixture for each test, so disks, environment and start directory set in
// one test do not reach another. Within one test the machine is shared by all its runs, and files
// left by one run are there for the next.
class ScreenSequence : public ::testing::Test {
protected:
    void SetUp() override {
        machine.add_disk('E');
        // The start directory is made before start_in names it. It differs from both the root and
        // KESTRANE, so a run that ends in C:\WORK can be told from one that ends in the game
        // directory.
        fs::create_directories(machine.disk('C') / "WORK");
        machine.start_in(machine.disk('C') / "WORK");
        e2e::write_archive(machine.disk('D') / "KESTR_E1.CMP", game_files());
    }
    Machine machine;
};

TEST_F(ScreenSequence, ForwardToTheEndLeavesThePromptInTheGameDirectory) {
    // Enter leaves screens 0, 1 and 2, screen 3 goes on to screen 4 by itself when the
    // installation is done, and the fourth Enter closes screen 4. That makes four keys for five
    // screens.
    RunResult r = machine.run(install, {"key Enter", "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.report_exit, 0);
    EXPECT_EQ(r.cwd, "C:\\KESTRANE");
    EXPECT_EQ(e2e::screens_shown(r.out), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(fs::exists(machine.disk('C') / "KESTRANE" / "DATA" / "LEVEL1.DAT"));
    EXPECT_EQ(fs::file_size(machine.disk('C') / "KESTRANE" / "KESTR.EXE"), 3000u);
    // The finished screen names the commands that start the game.
    EXPECT_NE(r.out.find("\n C:\n CD \\KESTRANE\n KESTR\n"), std::string::npos) << r.out;
}

TEST_F(ScreenSequence, DrivesButtonReturnsToTheDriveListWithTheDriveKept) {
    // Down picks E:, forward twice, back with Drives, forward again: the
    // directory screen offers the default name on E: once more.
    RunResult r = machine.run(install, {"key Down", "key Enter", "key Enter", "click 320 330", "key Enter",
                                        "click 128 330"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\WORK");
    std::vector<std::string> shown = e2e::screens_shown(r.out);
    // The comparison below starts at shown.end() - 4, which is out of range for a shorter list, so
    // this has to stop the test. Five is the first drive list plus the four screens compared.
    ASSERT_GE(shown.size(), 5u) << r.out;
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{"1", "2", "0", "1"}));
    // The drive list is printed on the first visit too. Searching from the end and cutting at the
    // next heading of screen 1 keeps just the last visit, so a match for E: cannot come from the
    // moment Down was pressed.
    size_t last_list = r.out.rfind("== Screen 0");
    std::string list = r.out.substr(last_list, r.out.find("== Screen 1", last_list) - last_list);
    EXPECT_NE(list.find("> Drive E:"), std::string::npos) << list;
    EXPECT_NE(r.out.rfind("E:\\KESTRANE"), std::string::npos);
    // The last click is on Quit, on the directory screen, so nothing may have been created on the
    // chosen drive.
    EXPECT_FALSE(fs::exists(machine.disk('E') / "KESTRANE"));
}

TEST_F(ScreenSequence, EscOrBreakOnTheFirstThreeScreensEndsWhereTheUserStarted) {
    // The index is the screen reached: no key stays on screen 0, one Enter leads to screen 1, two
    // lead to screen 2.
    const Script to_screen[] = {{}, {"key Enter"}, {"key Enter", "key Enter"}};
    const std::string ways_out[] = {"key Esc", "ctrl-c", "ctrl-break"};
    for (int screen = 0; screen < 3; ++screen) {
        for (const std::string& way_out : ways_out) {
            if (screen == 1 && way_out == "key Esc") continue;  // there Esc deletes the name
            SCOPED_TRACE("screen " + std::to_string(screen) + ", " + way_out);
            RunResult r = machine.run(install, concat(to_screen[screen], {way_out}));
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
            EXPECT_EQ(r.cwd, "C:\\WORK");
            // Screens count from 0, so leaving from screen 2 must have shown 0, 1 and 2, three in
            // all. A larger number would mean that the key moved the program forward instead of
            // ending it.
            EXPECT_EQ(e2e::screens_shown(r.out).size(), static_cast<size_t>(screen + 1));
            EXPECT_FALSE(fs::exists(machine.disk('C') / "KESTRANE"));
        }
    }
}

TEST_F(ScreenSequence, QuitButtonEndsWhereTheUserStarted) {
    // The point 128 330 is the Quit button. Other tests click it as well to leave the directory
    // screen without installing.
    RunResult r = machine.run(install, {"key Enter", "click 128 330"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\WORK");
    EXPECT_EQ(e2e::screens_shown(r.out), (std::vector<std::string>{"0", "1"}));
}

TEST_F(ScreenSequence, EscOrBreakOnTheFinishedScreenStillEndsInTheGameDirectory) {
    for (const std::string way_out : {"key Esc", "ctrl-c"}) {
        SCOPED_TRACE(way_out);
        // Three Enters start the installation, and the way out is then pressed on screen 4. The
        // files are complete by that time, so the exit code stays 0 and the directory is that of
        // the game, unlike the same keys on the first three screens.
        RunResult r = machine.run(install, {"key Enter", "key Enter", "key Enter", way_out});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.cwd, "C:\\KESTRANE");
        EXPECT_EQ(e2e::screens_shown(r.out).back(), "4");
    }
}

TEST_F(ScreenSequence, AbortDuringTheInstallationIsAFatalErrorInTheStartDirectory) {
    // This replaces the small archive that SetUp wrote under the same name; unpacking that one
    // might be over before the third tick.
    e2e::write_archive(machine.disk('D') / "KESTR_E1.CMP", many_files());
    // Each way of aborting arrives a few ticks into the unpacking; the Abort
    // button needs its press and release timed as well.
    const Script aborts[] = {
        {"wait 3", "key Enter"},
        {"wait 3", "key Esc"},
        {"wait 3", "ctrl-c"},
        {"wait 3", "ctrl-break"},
        {"wait 3", "move 320 330", "wait 1", "press", "wait 1", "release"},
    };
    for (const Script& abort : aborts) {
        SCOPED_TRACE(abort[1]);
        // Without this, the F0.DAT of the run before would satisfy the check below even if the
        // present run wrote nothing.
        fs::remove_all(machine.disk('C') / "KESTRANE");
        // The script has three parts: three Enters to start unpacking, the timed abort, and one
        // more Enter that closes the error dialog through its Quit button.
        RunResult r = machine.run(install, concat(concat({"key Enter", "key Enter", "key Enter"}, abort), {"key Enter"}));
        EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
        EXPECT_EQ(r.report_exit, 10);
        EXPECT_EQ(r.cwd, "C:\\WORK");
        EXPECT_NE(r.out.find("The following error occured\n\nInstallation aborted\n[Quit]"), std::string::npos) << r.out;
        EXPECT_EQ(e2e::screens_shown(r.out).back(), "3");
        // What was written stays on the disk.
        EXPECT_TRUE(fs::exists(machine.disk('C') / "KESTRANE" / "F0.DAT"));
        // The last file of the archive being absent proves that the abort took effect during the
        // unpacking and not after it.
        EXPECT_FALSE(fs::exists(machine.disk('C') / "KESTRANE" / "F199.DAT"));
    }
}

TEST_F(ScreenSequence, MissingArchiveIsAFatalErrorNamingItsPath) {
    // SetUp has already written the archive, so it has to be taken away here. The first three
    // Enters then work as usual, since the error shows up when the installation starts, and the
    // fourth closes the dialog.
    fs::remove(machine.disk('D') / "KESTR_E1.CMP");
    RunResult r = machine.run(install, {"key Enter", "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\WORK");
    EXPECT_NE(r.out.find("File error reading from file \"D:\\KESTR_E1.CMP\"."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Quit]"), std::string::npos);
}

TEST_F(ScreenSequence, NoWritableDriveEndsWithTheErrorBeforeAnyScreen) {
    machine.remove_disk('C');
    machine.remove_disk('E');
    machine.start_in(machine.disk('D'));
    machine.set_env("KT_MOUSE", "none");
    // No screen has bound its keys yet; Enter and Esc close the dialog all the same.
    for (const std::string key : {"key Enter", "key Esc"}) {
        SCOPED_TRACE(key);
        RunResult r = machine.run(install, {key});
        EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
        EXPECT_EQ(r.cwd, "D:\\");
        EXPECT_TRUE(e2e::screens_shown(r.out).empty());
        EXPECT_NE(r.out.find("Unable to find suitable drive to install program on."), std::string::npos) << r.out;
    }
}

TEST_F(ScreenSequence, OneDriveLeavesOutTheDrivesButton) {
    machine.remove_disk('E');
    RunResult r = machine.run(install, {"key Enter", "key Enter", "key Esc"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // Everything before the heading of screen 2 is cut off, so the buttons of earlier screens can
    // neither supply the match nor spoil the check that Drives is absent.
    size_t size_screen = r.out.find("== Screen 2");
    ASSERT_NE(size_screen, std::string::npos) << r.out;
    std::string rest = r.out.substr(size_screen);
    EXPECT_NE(rest.find("[Install] [Quit]"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("[Drives]"), std::string::npos);
}

TEST_F(ScreenSequence, TypedDirectoryNameReplacesTheDefaultAndIsWhereTheUserEnds) {
    // Down on the drive list, then a click on Continue: the arrow key is not
    // taken as an edit, so the first letter typed still replaces the name.
    machine.remove_disk('E');
    // With C: alone in the list, Down has nowhere to go. The letters are typed in lower case and
    // must come out as GAMES; the three Enters leave the directory screen, start the installation
    // and close the finished screen.
    RunResult r = machine.run(install, {"key Down", "click 512 330", "key g", "key a", "key m", "key e", "key s",
                                        "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\GAMES");
    EXPECT_NE(r.out.find("Install to C:\\GAMES\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(machine.disk('C') / "GAMES" / "KESTR.EXE"));
}

TEST_F(ScreenSequence, InstallerInASubdirectoryReadsTheArchiveThere) {
    fs::create_directories(machine.disk('D') / "SETUP");
    fs::copy_file(install, machine.disk('D') / "SETUP" / "INSTALL.EXE");
    // The copy must be executable for its owner to be run; perm_options::add sets those bits and
    // leaves the others as they are.
    fs::permissions(machine.disk('D') / "SETUP" / "INSTALL.EXE", fs::perms::owner_all, fs::perm_options::add);
    // SetUp's archive is still in the root of D: and has no ONLY.DAT. Finding that file on C:
    // afterwards therefore shows that the archive beside the installer was the one read.
    e2e::write_archive(machine.disk('D') / "SETUP" / "KESTR_E1.CMP", {{"ONLY.DAT", "x"}});
    RunResult r = machine.run((machine.disk('D') / "SETUP" / "INSTALL.EXE").string(),
                              {"key Enter", "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(machine.disk('C') / "KESTRANE" / "ONLY.DAT"));
}

TEST_F(ScreenSequence, ClicksOnTheDriveListEndAndScrollOneLine) {
    // Seven hard disks: C: and E: to J:, five lines shown. A click holds the
    // list, which redraws every turn, for one sample only.
    for (char d = 'F'; d <= 'J'; ++d) machine.add_disk(d);
    struct Case {
        const char* what;
        Script clicks;
        const char* dir;  // what the directory screen offers
    };
    // Seven drives on five lines leave two steps of scrolling. After one step the first line is
    // E:, after two the list shows F: to J:, so the last line is J:. A third step changes nothing
    // and the first line is still F:.
    const Case cases[] = {
        {"the second line", {"click 100 260"}, "E:\\KESTRANE"},
        {"the second line, pressed and released", {"move 100 260", "press", "release"}, "E:\\KESTRANE"},
        {"the down box, then the first line", {"click 568 305", "click 100 245"}, "E:\\KESTRANE"},
        {"the down box twice, then the last line", {"click 568 305", "click 568 305", "click 100 293"}, "J:\\KESTRANE"},
        {"the down box three times: the list ends", {"click 568 305", "click 568 305", "click 568 305", "click 100 245"}, "F:\\KESTRANE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Enter carries the selected drive to the directory screen, where its default path is
        // printed, and Quit ends the run there without installing.
        RunResult r = machine.run(install, concat(c.clicks, {"key Enter", "click 128 330"}));
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(std::string("\n") + c.dir + "\n"), std::string::npos) << r.out;
    }
}

TEST_F(ScreenSequence, ARunLeftWaitingForInputEndsWithCode3NamingItsScreen) {
    machine.set_env("KT_IDLE_LIMIT", "1");
    // A null screen marks a script that finishes the program. It must exit with 0 under the same
    // limit, which shows that the limit does not cut off a run that still has input.
    const struct {
        Script script;
        const char* screen;
    } cases[] = {
        {{}, "Screen 0: drive selection"},
        {{"key Enter"}, "Screen 1: directory"},
        {{"key Enter", "key Enter", "key Enter", "key Enter"}, nullptr},  // the script ends the program itself
    };
    for (const auto& c : cases) {
        RunResult r = machine.run(install, c.script);
        if (!c.screen) {
            EXPECT_EQ(r.exit_code, 0) << r.err;
            continue;
        }
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        EXPECT_EQ(r.report_exit, 3);
        EXPECT_EQ(r.cwd, "C:\\WORK");
        // The whole error text is compared, so any other output on stderr fails the test as well.
        EXPECT_EQ(r.err, std::string("kt: the script has ended and the program waited 1 s for input on \"") + c.screen +
                             "\"; giving up (exit code 3)\n");
    }
    // A limit that is not a number has to be refused with code 2 and a message naming the
    // variable, distinct from the 3 of a run that waited too long.
    machine.set_env("KT_IDLE_LIMIT", "ten");
    RunResult bad = machine.run(install, {});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("KT_IDLE_LIMIT"), std::string::npos) << bad.err;
}

TEST_F(ScreenSequence, EscOnTheDirectoryScreenDeletesTheWholeName) {
    machine.remove_disk('E');
    const struct {
        Script keys;
        const char* path;  // what the install-size screen shows
    } cases[] = {
        {{"key Esc"}, "C:\\"},
        {{"key Esc", "type games"}, "C:\\GAMES"},
        {{"key Left", "key Esc", "type x"}, "C:\\X"},        // wherever the caret was
        {{"key Esc", "key Esc", "type .a\\b"}, "C:\\A\\B"},  // a name cannot start with a dot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Enter reaches the directory screen, the case's keys edit the name, Enter accepts it, and
        // Esc quits from the size screen, where the resulting path can be read. An empty name
        // gives the root, C:\.
        RunResult r = machine.run(install, concat(concat({"key Enter"}, c.keys), {"key Enter", "key Esc"}));
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        // Exactly three screens prove that Esc on screen 1 edited the name and did not end the
        // program.
        EXPECT_EQ(e2e::screens_shown(r.out), (std::vector<std::string>{"0", "1", "2"})) << r.out;
        EXPECT_NE(r.out.find(std::string("Install to ") + c.path + "\n"), std::string::npos) << r.out;
    }
}

TEST_F(ScreenSequence, KeysChooseTheInstallSizeAsAClickOnItsBoxDoes) {
    // The pointer rests where the click put it, so the pictures can match.
    const int box_x[] = {72, 248, 424};
    // The size is the index into box_x. The arrows stop at both ends: three times Right from size
    // 0 gives 2, not 0 again, and Left at size 0 stays there.
    const struct {
        Script keys;
        int size;
    } cases[] = {
        {{"key Right"}, 1},
        {{"key Down"}, 1},
        {{"key 2"}, 1},
        {{"key 3"}, 2},
        {{"key Right", "key Right", "key Right"}, 2},
        {{"key 3", "key Up"}, 1},
        {{"key Left"}, 0},
        {{"key 2", "key 1"}, 0},
    };
    const fs::path shots = machine.root() / "shots";
    fs::create_directories(shots);
    // Each call is a complete run: two Enters to the size screen, the steps, the picture, and Esc
    // to quit. It returns the bytes of the PNG, or an empty string if the file cannot be opened.
    auto shot = [&](const Script& steps, const std::string& name) {
        fs::path file = shots / (name + ".png");
        RunResult r = machine.run(install, concat(concat({"key Enter", "key Enter"}, steps),
                                                  {"shot " + file.string(), "key Esc"}));
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string clicked[3];
    for (int i = 0; i < 3; ++i) {
        const std::string at = std::to_string(box_x[i]) + " 236";
        // The pointer goes to a neighbouring box first, for box 2 back to box 0, so the click has
        // to bring it over to its own box.
        clicked[i] = shot({"move " + std::to_string(box_x[(i + 1) % 3]) + " 236", "click " + at}, "click" + std::to_string(i));
        // Two missing pictures would compare as equal, so an empty one ends the test here.
        ASSERT_FALSE(clicked[i].empty());
    }
    // If the pictures did not show the chosen size, all the comparisons below would pass whatever
    // the keys did.
    EXPECT_NE(clicked[0], clicked[1]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.back());
        const std::string keyed = shot(concat({"move " + std::to_string(box_x[c.size]) + " 236"}, c.keys), "keys");
        // Comparing inside EXPECT_TRUE keeps the binary contents of two PNG files out of the
        // failure message, which EXPECT_EQ would print.
        EXPECT_TRUE(keyed == clicked[c.size]) << "the picture differs from a click on box " << c.size;
    }
}

TEST_F(ScreenSequence, AnUnattendedFrenchInstallOfTheNormalSizeWithKeysAlone) {
    // The README's example: the report lists what the run made.
    machine.remove_disk('E');
    machine.set_env("KT_MOUSE", "none");
    machine.set_env("KT_COUNTRY", "33");
    // Country 33 and size 2 lead to the name KESTR_F2.CMP, where the other tests read
    // KESTR_E1.CMP. The English archive is still on D:, so reading the wrong one would change the
    // list of files below.
    e2e::write_archive(machine.disk('D') / "KESTR_F2.CMP", {{"KESTR.EXE", "jeu"}, {"DATA\\PLUS.DAT", "plus"}});
    fs::create_directories(machine.disk('C') / "KESTRANE");
    // The temporary stream is closed at the end of this statement, so the old file is complete on
    // the disk before the installer runs and must be reported as overwritten.
    std::ofstream(machine.disk('C') / "KESTRANE" / "KESTR.EXE") << "old game";
    RunResult r = machine.run(install, {"key Enter", "key Enter", "key 2", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.cwd, "C:\\KESTRANE");
    EXPECT_NE(r.out.find("Installer sur C:\\KESTRANE"), std::string::npos) << r.out;
    // KESTRANE itself is not listed because it existed before the run. The sizes are those of the
    // new contents: 4 for "plus", 3 for "jeu", and 24 for the two lines of INSTALL.DAT.
    EXPECT_EQ(r.made,
              "created=C:\\KESTRANE\\DATA\\\n"
              "created=C:\\KESTRANE\\DATA\\PLUS.DAT 4\n"
              "created=C:\\KESTRANE\\INSTALL.DAT 24\n"
              "overwritten=C:\\KESTRANE\\KESTR.EXE 3\n");
}

}  // namespace
