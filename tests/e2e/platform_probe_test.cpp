// End-to-end runs of a small DOS program through the real host main() and
// the headless back end: environment in, console output, exit code and the
// exit report out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "probe_run.h"
#include "test_support.h"

using namespace kt_test;

namespace {

using Result = ProbeResult;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "c");
        fs::create_directories(dir / "cd");
        env["KT_BACKEND"] = "headless";
        env["KT_DRIVES"] = "C=" + dir / "c" + ";D=cd:" + dir / "cd";
        env["KT_REPORT"] = dir / "report.txt";
    }
    Result run(const std::vector<std::string>& args) { return run_probe(dir / "c", env, args, dir); }
    TempDir dir;
    std::map<std::string, std::string> env;
};

TEST_F(EndToEnd, ScriptedKeysExitCodeAndReport) {
    env["KT_SCRIPT"] = "type hi\nkey Enter; key KpEnter\nkey Up # grey cursor key\nkey Esc";
    Result r = run({"path", "cwd", "keys", "mkdir", "GAMES", "cd", "C:\\games", "write", "x.txt", "exit", "7"});
    EXPECT_EQ(r.code, 7) << r.err;
    EXPECT_EQ(r.out,
              "D:\\PLATFORM_PROBE.EXE\nC:\\\n"
              "key 2368\nkey 1769\nkey 1C0D\nkey E00D\nkey 48E0\nkey 011B\nwritten\n");
    EXPECT_EQ(report_list(read_file(dir / "report.txt")),
              "exit=7\ncwd=C:\\GAMES\ncreated=C:\\GAMES\\\ncreated=C:\\GAMES\\X.TXT 4\n");
    EXPECT_NE(read_file(dir / "report.txt").find("\ncrc=C:\\GAMES\\X.TXT ADF3F363\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "c/GAMES/X.TXT"), "data");
}

TEST_F(EndToEnd, ReturnFromMainIsTheExitCode) {
    env.erase("KT_REPORT");
    Result r = run({"echo", "done"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "done\n");
}

TEST_F(EndToEnd, ConsoleShowsCodePage437AsUtf8) {
    Result r = run({"echo", "Mémoire — x"});  // é reaches DOS as 82h, the dash as '?'
    EXPECT_EQ(r.out, "Mémoire ? x\n");
}

TEST_F(EndToEnd, BreakKeysReachTheProgramsHandlers) {
    env["KT_SCRIPT"] = "ctrl-break; ctrl-c; key Esc";
    Result r = run({"breaks"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "break\nctrl-c\n");
}

TEST_F(EndToEnd, UnhandledCtrlCEndsTheProgram) {
    env["KT_SCRIPT"] = "key a; ctrl-c; key b";
    Result r = run({"cd", "C:\\", "keys", "echo", "not reached"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "key 1E61\n");
    EXPECT_EQ(read_file(dir / "report.txt"), "exit=0\ncwd=C:\\\n");
}

// The host's signals reach the program where it next waits, for input or
// for the display, never between two file calls: SIGINT as DOS's Ctrl-C,
// SIGTERM and SIGHUP as an end with code 10, open files closed and the
// report written.
TEST_F(EndToEnd, HostSignalsEndAtTheNextWait) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;
        const char* made = "";  // the report's list of what the run made
    } cases[] = {
        {{"echo", "before", "open", "C:\\OPEN.TXT", "raise", "TERM", "write", "after.txt", "keys", "echo", "not reached"},
         10,
         "before\nwritten\n",
         "created=C:\\AFTER.TXT 4\ncreated=C:\\OPEN.TXT 0\n"},
        // A probe file made and removed, as the drive survey does, is never left behind.
        {{"write", "C:\\PROBE.$$$", "raise", "TERM", "delete", "C:\\PROBE.$$$", "keys"}, 10, "written\n"},
        {{"raise", "HUP", "echo", "reached", "retrace", "echo", "not reached"}, 10, "reached\n"},
        {{"raise", "INT", "echo", "reached", "keys", "echo", "not reached"}, 0, "reached\n"},  // INT 23h's default: terminate
        {{"raise", "INT", "breaks"}, 0, "ctrl-c\n"},                                           // the program's own handler
    };
    env["KT_SCRIPT"] = "wait 3; key Esc";
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        fs::remove(dir / "report.txt");
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(report_list(read_file(dir / "report.txt")), "exit=" + std::to_string(c.code) + "\ncwd=C:\\\n" + c.made);
    }
    EXPECT_TRUE(fs::exists(dir / "c/OPEN.TXT"));
    EXPECT_FALSE(fs::exists(dir / "c/PROBE.$$$"));
}

TEST_F(EndToEnd, TicksPassInVirtualTime) {
    env["KT_SCRIPT"] = "wait 1000";  // the script outlasts the run: no real sleeping
    Result r = run({"ticks", "182"});
    EXPECT_EQ(r.out, "ticks 182\n");
}

TEST_F(EndToEnd, MouseClicksAndNoMouse) {
    env["KT_SCRIPT"] = "click 630 340";
    Result r = run({"mouse"});
    // The move comes at the first idle poll, before the first look at the mouse.
    EXPECT_EQ(r.out, "mouse 630 340 0\nmouse 630 340 1\nmouse 630 340 0\n");
    env["KT_MOUSE"] = "none";
    r = run({"mouse"});
    EXPECT_EQ(r.out, "no mouse\n");
}

TEST_F(EndToEnd, VersionAndCountry) {
    struct Case {
        std::map<std::string, std::string> settings;
        const char* out;
    } cases[] = {
        {{}, "dos 6.22 country 1\n"},
        {{{"KT_DOS_VERSION", "3.20"}, {"KT_COUNTRY", "49"}}, "dos 3.20 country 49\n"},
        {{{"LANG", "fr_FR.UTF-8"}}, "dos 6.22 country 33\n"},
        {{{"LC_ALL", "es_ES.UTF-8"}, {"LANG", "it_IT"}}, "dos 6.22 country 34\n"},
    };
    for (const Case& c : cases) {
        auto saved = env;
        for (const auto& [k, v] : c.settings) env[k] = v;
        EXPECT_EQ(run({"country"}).out, c.out);
        env = saved;
    }
}

TEST_F(EndToEnd, BadSettingsStopBeforeTheProgram) {
    struct Case {
        const char* variable;
        std::string value;
        const char* message;
    } cases[] = {
        {"KT_SCRIPT", "key Enter\nkye Esc", "kt: KT_SCRIPT line 2: unknown command \"kye\""},
        {"KT_DRIVES", "C=/no/such/folder", "kt: KT_DRIVES: \"/no/such/folder\" (drive C:) is not an existing folder"},
        {"KT_BACKEND", "teletype", "kt: KT_BACKEND: \"teletype\" is not a back end of this build ("},
        // Each of these once hung, wrapped or answered only "stoull".
        {"KT_SCRIPT", "wait 1000000\n" + [] {
             std::string waits;
             for (int i = 0; i < 4295; ++i) waits += "wait 1000000;";
             return waits;
         }(),
         "kt: KT_SCRIPT line 2: waits in a row total over 2000000000 ticks"},
        {"KT_COUNTRY", "99999999999999999999999", "kt: KT_COUNTRY: \"99999999999999999999999\" is out of range"},
        {"KT_DOS_VERSION", "99999999999.1", "kt: KT_DOS_VERSION: \"99999999999.1\" is not a version"},
        {"KT_DISK_LIMIT", "C:9223372036854775808", "kt: KT_DISK_LIMIT: \"9223372036854775808\" is out of range"},
        {"KT_DISK_LIMIT", "C:18446744073709551616", "kt: KT_DISK_LIMIT: \"18446744073709551616\" is out of range"},
        {"KT_DISK_LIMIT", "E:100", "kt: KT_DISK_LIMIT: \"E:100\" names drive E:, which is not on the drive map"},
    };
    for (const Case& c : cases) {
        auto saved = env;
        env[c.variable] = c.value;
        Result r = run({"echo", "started"});
        EXPECT_EQ(r.code, 2) << c.variable;
        EXPECT_EQ(r.out, "") << c.variable;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
        env = saved;
    }
}

// A console nobody reads any more, or one that takes nothing: the program
// goes on, makes its files, and the run ends with its own code and report.
TEST_F(EndToEnd, AConsoleThatFailsStopsOnlyTheConsole) {
    KT_POSIX_HOST_ONLY("a closed pipe and /dev/full as standard output");
    for (Console console : {Console::ClosedPipe, Console::FullDevice}) {
        fs::remove(dir / "c/X.TXT");
        std::vector<std::string> args;
        for (int i = 0; i < 2000; ++i) args.insert(args.end(), {"echo", "line " + std::to_string(i)});
        args.insert(args.end(), {"ticks", "2", "write", "x.txt", "exit", "7"});
        Result r = run_probe(dir / "c", env, args, dir, console);
        EXPECT_EQ(r.code, 7) << r.err;
        EXPECT_EQ(read_file(dir / "c/X.TXT"), "data");
        EXPECT_EQ(report_list(read_file(dir / "report.txt")), "exit=7\ncwd=C:\\\ncreated=C:\\X.TXT 4\n");
    }
}

TEST_F(EndToEnd, ScreenshotsOfTheShownPicture) {
    env["KT_SCRIPT"] = "shot " + dir / "screen.png" + "; shot /no/such/folder/x.png; key Esc";
    Result r = run({"keys"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "key 011B\n");  // a shot that cannot be written does not stop the run
    EXPECT_EQ(read_file(dir / "screen.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(r.err.find("/no/such/folder/x.png"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, ScriptFromAFile) {
    write_file(dir / "script.txt", "# walk\nkey Enter\nkey Esc\n");
    env["KT_SCRIPT_FILE"] = dir / "script.txt";
    EXPECT_EQ(run({"keys"}).out, "key 1C0D\nkey 011B\n");
}

TEST_F(EndToEnd, ProgramOnAMappedDrive) {
    std::string folder = fs::path(KT_PROBE).parent_path().string();
    env["KT_DRIVES"] = "C=" + dir / "c" + ";D=cd:" + fs::path(folder).parent_path().string();
    std::string sub = kt::dos_name(fs::path(folder).filename().string());
    EXPECT_EQ(run({"path"}).out, "D:\\" + sub + "\\PLATFORM_PROBE.EXE\n");
}

}  // namespace
