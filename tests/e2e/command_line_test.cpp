// The installers' command line on the host: --help and --version answer,
// a bad option stops the start, every option installs as its setting would
// and wins over it, and a run without a CD says where it looked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_run.h"
#include "installer_run.h"

// What a CD-ROM drive's path may be in this build.
#ifdef KT_READS_CD_IMAGES
#define KT_CD_KINDS "neither an existing folder nor an ISO 9660 image"
#else
#define KT_CD_KINDS "not an existing folder"
#endif

namespace {

namespace fs = std::filesystem;
using e2e::HostRun;
using e2e::read_text;
using e2e::Scratch;

const std::string install = KT_INSTALL_INTL;

int exit_code(const HostRun& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

TEST(CommandLine, HelpAndVersionAnswerWithoutStarting) {
    Scratch s;
    for (const char* help : {"--help", "/?", "-h"}) {
        SCOPED_TRACE(help);
        HostRun r = e2e::run_program(install, {help}, {}, s.root);
        EXPECT_EQ(exit_code(r), 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: install [OPTION]...\n", 0), 0u) << r.out;
        for (const char* option : {"--cd PATH", "--drive X=PATH", "--headless", "--script TEXT", "--script-file FILE",
                                   "--report FILE", "--country N", "--help", "--version"})
            EXPECT_NE(r.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
        for (const char* variable : {"KT_DRIVES", "KT_BACKEND", "KT_SCRIPT", "KT_SCRIPT_FILE", "KT_REPORT",
                                     "KT_COUNTRY", "KT_DOS_VERSION", "KT_MOUSE", "KT_DISK_LIMIT", "KT_IDLE_LIMIT"})
            EXPECT_NE(r.out.find("\n  " + std::string(variable) + " "), std::string::npos) << variable;
        for (const char* keys : {"drive selection", "directory", "install size", "installation", "finished"})
            EXPECT_NE(r.out.find("\n  " + std::string(keys) + " "), std::string::npos) << keys;
        for (const char* code : {"\n  0 ", "\n  10 ", "\n  2 ", "\n  3 "}) EXPECT_NE(r.out.find(code), std::string::npos);
        // The names a script's key command takes, and how a scripted run
        // meets an error message.
        for (const char* key : {" Esc,", " Backspace,", " PgDn,", " KpEnter,", " F12,", " KpDot\n"})
            EXPECT_NE(r.out.find(key), std::string::npos) << key;
        EXPECT_NE(r.out.find("(\"kt: the installer stopped: ...\")"), std::string::npos);
        // A terminal's width.
        for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_LE(end - at, 79u) << r.out.substr(at, end - at);
        EXPECT_EQ(r.out.find("== Screen"), std::string::npos);  // the installer never started
    }
    struct Build {
        std::string program;
        const char* version;
    } builds[] = {
        {KT_INSTALL_INTL, "Kestrane CD installer, international build (English, French, Spanish, Italian)\n"},
        {KT_INSTALL_DE, "Kestrane CD installer, German build (German)\n"},
        {KT_INSTALL_NL, "Kestrane CD installer, Dutch build (Dutch)\n"},
    };
    for (const Build& b : builds) {
        HostRun r = e2e::run_program(b.program, {"--version"}, {}, s.root);
        EXPECT_EQ(exit_code(r), 0);
        EXPECT_EQ(r.out, fs::path(b.program).filename().string() + " " + KT_VERSION + "\n" + b.version);
    }
}

TEST(CommandLine, ABadOptionIsOneLineAndExitCode2) {
    Scratch s;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--cdrom", "x"}, "kt: unknown option \"--cdrom\" (--help lists the options)\n"},
        {{"-x"}, "kt: unknown option \"-x\" (--help lists the options)\n"},
        {{"--cd"}, "kt: --cd needs a value: --cd PATH\n"},
        {{"--report="}, "kt: --report needs a value: --report FILE\n"},
        {{"--headless=yes"}, "kt: --headless takes no value (in \"--headless=yes\")\n"},
        {{"--drive", "Q"}, "kt: --drive: \"Q\" is not of the form C=/folder or D=cd:/folder\n"},
        {{"--drive", "B=/tmp"}, "kt: --drive: \"B=/tmp\" does not start with a drive letter C to Z\n"},
        {{"--country", "1", "--country", "2"}, "kt: --country is given twice\n"},
        {{"--script", "key Esc", "--script-file", "x"}, "kt: --script and --script-file: give only one\n"},
        {{"GAMES"}, "kt: unexpected argument \"GAMES\": the program takes only options (--help lists them)\n"},
        {{"--headless", "--", "x"}, "kt: unexpected argument \"x\": the program takes only options (--help lists them)\n"},
        // Checked as the settings are, naming the option.
        {{"--country", "abc"}, "kt: --country: \"abc\" is not a number\n"},
        {{"--cd", "/no/such/cd"}, "kt: --cd: \"/no/such/cd\" (drive D:) is " KT_CD_KINDS "\n"},
        {{"--headless", "--script", "kye Esc"}, "kt: --script line 1: unknown command \"kye\" (in \"kye Esc\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        HostRun r = e2e::run_program(install, c.args, {{"HOME", s.root.string()}}, s.root);
        EXPECT_EQ(exit_code(r), 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

// An install from options alone, each winning over its setting: the drives,
// the back end, the script, the report and the country (French: F1).
TEST(CommandLine, OptionsInstallAndWinOverTheirSettings) {
    Scratch s;
    fs::create_directories(s.root / "c");
    fs::create_directories(s.root / "cd");
    e2e::write_archive(s.root / "cd/KESTR_F1.CMP", {{"KESTR.EXE", "le jeu"}});
    HostRun r = e2e::run_program(
        install,
        {"--headless", "--cd", (s.root / "cd").string(), "--drive", "C=" + (s.root / "c").string(), "--script",
         "key Enter; key Enter; key Enter; key Enter", "--report", (s.root / "report.txt").string(), "--country", "33"},
        {{"KT_DRIVES", "C=/no/such/disk;D=cd:/no/such/cd"},
         {"KT_BACKEND", "sdl"},
         {"DISPLAY", ":99"},
         {"KT_SCRIPT_FILE", "/no/such/script"},
         {"KT_REPORT", (s.root / "other.txt").string()},
         {"KT_COUNTRY", "39"},
         {"KT_IDLE_LIMIT", "5"}},
        s.root);
    EXPECT_EQ(exit_code(r), 0) << r.err;
    EXPECT_EQ(read_text(s.root / "c/KESTRANE/KESTR.EXE"), "le jeu");
    EXPECT_EQ(read_text(s.root / "report.txt").rfind("exit=0\ncwd=C:\\KESTRANE\n", 0), 0u);
    EXPECT_FALSE(fs::exists(s.root / "other.txt"));
    EXPECT_NE(r.out.find("\n== Screen 4: "), std::string::npos);
}

// With no drive given, D: is the program's own folder; where that holds
// none of the build's archives one line says so and the run goes on.
TEST(CommandLine, ARunWithoutACdSaysWhereItLooked) {
    Scratch s;
    fs::create_directories(s.root / "home");
    fs::create_directories(s.root / "cd");
    const e2e::Environment env{{"HOME", (s.root / "home").string()}, {"KT_IDLE_LIMIT", "5"}};
    const std::vector<std::string> quit{"--headless", "--script", "key Esc"};
    HostRun r = e2e::run_program(install, quit, env, s.root);
    EXPECT_EQ(exit_code(r), 0);
    const std::string folder = fs::canonical(fs::path(install).parent_path()).string();
    EXPECT_EQ(r.err, "kt: D:\\ (" + folder + ") holds none of the program's files (KESTR_E1.CMP, ...); give the CD with --cd PATH\n");
    EXPECT_EQ(r.out.rfind("== Screen 0: drive selection ==\n", 0), 0u);

    // The program on its CD, beside one of its archives: no word.
    fs::copy_file(install, s.root / "cd/install");
    e2e::write_archive(s.root / "cd/KESTR_S3.CMP", {{"KESTR.EXE", "juego"}});
    r = e2e::run_program((s.root / "cd/install").string(), quit, env, s.root);
    EXPECT_EQ(exit_code(r), 0);
    EXPECT_EQ(r.err, "");
    // A drive given: no word either, whatever D: holds.
    r = e2e::run_program(install, {"--headless", "--drive", "C=" + (s.root / "home").string(), "--script", "key Esc"},
                         env, s.root);
    EXPECT_EQ(exit_code(r), 0);
    EXPECT_EQ(r.err, "");
}

// A CD-ROM drive given that holds none of the build's archives is named
// before the first screen, and another build's CD by the program that reads
// it; the run then goes on to the installer's own read error.
TEST(CommandLine, ACdGivenWithoutTheBuildsArchivesIsNamedAtTheStart) {
    Scratch s;
    fs::create_directories(s.root / "c");
    const std::string cd = (s.root / "cd").string();
    struct Case {
        std::string program;
        std::vector<std::string> archives;
        std::string says;  // after "kt: D:\ (CD) "
    } cases[] = {
        {KT_INSTALL_INTL, {}, "holds none of the program's files (KESTR_E1.CMP, ...)"},
        {KT_INSTALL_INTL, {"KESTR_G1.CMP", "KESTR_G2.CMP", "KESTR_G3.CMP"}, "holds the German CD: use install_de"},
        {KT_INSTALL_INTL, {"KESTR_D2.CMP"}, "holds the Dutch CD: use install_nl"},
        {KT_INSTALL_DE, {"KESTR_E1.CMP", "KESTR_F1.CMP"}, "holds the international CD: use install"},
        {KT_INSTALL_NL, {"KESTR_G3.CMP"}, "holds the German CD: use install_de"},
        {KT_INSTALL_INTL, {"KESTR_S3.CMP", "KESTR_G1.CMP"}, ""},  // one of its own: no word
    };
    const e2e::Environment env{{"HOME", (s.root / "c").string()}, {"KT_IDLE_LIMIT", "5"}, {"KT_COUNTRY", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + (c.archives.empty() ? "" : " " + c.archives[0]));
        fs::remove_all(cd);
        fs::create_directories(cd);
        for (const std::string& a : c.archives) e2e::write_archive(s.root / "cd" / a, {{"KESTR.EXE", "x"}});
        const std::string line = c.says.empty() ? "" : "kt: D:\\ (" + fs::canonical(cd).string() + ") " + c.says + "\n";
        HostRun r = e2e::run_program(c.program, {"--headless", "--cd", cd, "--drive", "C=" + (s.root / "c").string(), "--script", "ctrl-c"},
                                     env, s.root);
        EXPECT_EQ(exit_code(r), 0);
        EXPECT_EQ(r.err, line);
        // The same from the drive map.
        e2e::Environment mapped = env;
        mapped["KT_DRIVES"] = "C=" + (s.root / "c").string() + ";D=cd:" + cd;
        r = e2e::run_program(c.program, {"--headless", "--script", "ctrl-c"}, mapped, s.root);
        EXPECT_EQ(r.err, line);
    }
    // The German CD given to the international build: named at the start,
    // then the read error of the archive the installer looks for.
    fs::remove_all(cd);
    fs::create_directories(cd);
    e2e::write_archive(s.root / "cd/KESTR_G1.CMP", {{"KESTR.EXE", "x"}});
    HostRun r = e2e::run_program(
        install, {"--headless", "--cd", cd, "--drive", "C=" + (s.root / "c").string(), "--script", "key Enter; key Enter; key Enter"},
        env, s.root);
    EXPECT_EQ(exit_code(r), 10);
    EXPECT_EQ(r.err, "kt: D:\\ (" + fs::canonical(cd).string() +
                         ") holds the German CD: use install_de\n"
                         "kt: the installer stopped: File error reading from file \"D:\\KESTR_E1.CMP\".\n");
}

// With no display a window cannot open, and with no script nobody could
// answer the first screen: one line and exit code 2 before it is shown.
TEST(CommandLine, NoDisplayAndNoScriptStopsAtOnce) {
    Scratch s;
    fs::create_directories(s.root / "c");
    fs::create_directories(s.root / "cd");
    e2e::write_archive(s.root / "cd/KESTR_E1.CMP", {{"KESTR.EXE", "x"}});
    const std::vector<std::string> drives{"--cd", (s.root / "cd").string(), "--drive", "C=" + (s.root / "c").string()};
    for (const std::string& program : {install, std::string(KT_INSTALL_DE)}) {
        SCOPED_TRACE(program);
        HostRun r = e2e::run_program(program, drives, {{"HOME", s.root.string()}}, s.root);
        EXPECT_EQ(exit_code(r), 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kt: no display for a window and no script: give --script, --script-file or a display\n");
    }
    // A script with no display runs as ever.
    std::vector<std::string> scripted = drives;
    scripted.insert(scripted.end(), {"--script", "ctrl-c"});
    HostRun r = e2e::run_program(install, scripted, {{"HOME", s.root.string()}}, s.root);
    EXPECT_EQ(exit_code(r), 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
