// The real installer builds, headless, on real folders: a hard disk C: and a
// CD-ROM D: holding the demo CD or an archive made for the case. Each run is
// checked for what it prints (the screens and the error dialog in the
// build's language), its exit code, the directory it leaves current, and
// what ends on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "archive_cases.h"
#include "archive_kit.h"
#include "extract/archive_format.h"
#include "platform/ascii_case.h"

namespace fs = std::filesystem;
using kit::Bytes;

namespace {

struct Build {
    const char* name;
    const char* program;
    char letter;      // archive letter of the default language
    const char* dir;  // default install directory
    const char* lang_line;
    const char* script;   // Enter through every screen, the install, the end
    const char* heading;  // message 6, without its line breaks
};

// The international build starts on the drive screen; the German and Dutch
// builds skip it when only one drive (C:) can take the game. The wait lets
// the install finish before the last Enter, which ends the finished screen
// or the error dialog. Keys are spaced by a few ticks, as a person types.
const Build intl{"install", INSTALL_INTL, 'E', "KESTRANE", "LANGUAGE=ENG\r\n",
                 "key Enter; wait 5; key Enter; wait 5; key Enter; wait 3000; key Enter", "The following error occured"};
const Build german{"install_de", INSTALL_DE, 'G', "ORLAVEN", "LANGUAGE=GER\r\n",
                   "key Enter; wait 5; key Enter; wait 3000; key Enter", "Folgender Fehler ist aufgetreten"};
const Build dutch{"install_nl", INSTALL_NL, 'D', "KESTRANE", "LANGUAGE=NL\r\n",
                  "key Enter; wait 5; key Enter; wait 3000; key Enter", "De volgende fout doet zich voor"};

struct Outcome {
    int exit_code = -1;
    std::string out;     // what the program printed
    std::string report;  // exit= and cwd= lines
    std::string made;    // the report's further lines: what the run created or overwrote
};

struct Machine {
    kit::TempDir root{"kt-e2e"};
    fs::path c() const { return root.path / "c"; }
    fs::path cd() const { return root.path / "cd"; }
    Machine() {
        fs::create_directories(c());
        fs::create_directories(cd());
    }

    Outcome start(const Build& b, const fs::path& cd_folder, const std::string& extra_env = "",
                  const char* script = nullptr) const {
        fs::path report = root.path / "report";
        // Run from a folder on no drive, so the start directory is C:\.
        std::string command = "cd '" + root.path.string() + "' && KT_BACKEND=headless KT_COUNTRY=1 KT_MOUSE=none " +
                              "KT_DRIVES='C=" + c().string() + ";D=cd:" + cd_folder.string() + "' " +
                              "KT_REPORT='" + report.string() + "' KT_SCRIPT='" + (script ? script : b.script) +
                              "' " + extra_env + " timeout -k 10 30 '" + b.program + "'";
        return finish(kit::run_command(command), report);
    }

    // Runs the build in the background, sends it `signal` once `ready`
    // exists in the root folder, and waits for its end. Without
    // --foreground, timeout sends every signal it passes on to the whole
    // group and follows it with SIGCONT; a SIGCONT that lands while a
    // sanitizer's leak check holds the ending program stopped cancels that
    // stop, and the run never ends.
    Outcome start_and_signal(const Build& b, const char* script, const char* signal, const char* ready) const {
        fs::path report = root.path / "report";
        std::string command = "cd '" + root.path.string() + "' && KT_BACKEND=headless KT_COUNTRY=1 KT_MOUSE=none " +
                              "KT_DRIVES='C=" + c().string() + ";D=cd:" + cd().string() + "' " + "KT_REPORT='" +
                              report.string() + "' KT_SCRIPT='" + script + "' timeout --foreground -k 10 30 '" +
                              b.program +
                              "' & pid=$!; i=0; while [ ! -e '" + (root.path / ready).string() +
                              "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; kill -" + signal +
                              " $pid; wait $pid";
        return finish(kit::run_command(command), report);
    }

    static Outcome finish(const kit::CommandResult& run, const fs::path& report) {
        Outcome o;
        o.out = run.out;
        o.exit_code = run.status;
        Bytes r = kit::read_bytes(report);
        o.report.assign(r.begin(), r.end());
        size_t second_line_end = o.report.find('\n', o.report.find('\n') + 1);
        if (second_line_end != std::string::npos) {
            o.made = o.report.substr(second_line_end + 1);
            o.report.erase(second_line_end + 1);
        }
        return o;
    }
};

std::string archive_name(const Build& b, char size = '1', char letter = 0) {
    return std::string("KESTR_") + (letter ? letter : b.letter) + size + ".CMP";
}

std::string dat_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// What the install.dat of an archive becomes: upper case, PATH= and
// LANGUAGE= lines gone, the new ones at the end.
std::string expected_install_dat(const Bytes& packed_dat, const std::string& lang_line) {
    std::string out, line;
    for (char ch : dat_text(packed_dat)) {
        line += ascii_upper(ch);
        if (ch == '\n') {
            if (line.find("PATH=") == std::string::npos && line.find("LANGUAGE=") == std::string::npos)
                out += line;
            line.clear();
        }
    }
    return out + "PATH=D:\\\r\n" + lang_line;
}

void expect_demo_installed(const Machine& run, const Build& b, const std::string& archive, const std::string& lang_line) {
    std::map<std::string, Bytes> expect;
    cmp::read_archive(kit::read_bytes(fs::path(DEMO_CD) / archive), [&](const cmp::ListedEntry& e, const Bytes& d) {
        std::string path = e.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (e.created)
            expect[path] = d;
    });
    ASSERT_TRUE(expect.count("INSTALL.DAT"));
    Bytes packed_dat = expect["INSTALL.DAT"];
    expect["INSTALL.BAK"] = packed_dat;
    std::string dat = expected_install_dat(packed_dat, lang_line);
    expect["INSTALL.DAT"] = Bytes(dat.begin(), dat.end());
    auto files = kit::tree(run.c() / b.dir);
    EXPECT_EQ(files.size(), expect.size());
    for (auto& [name, data] : expect) {
        ASSERT_TRUE(files.count(name)) << name;
        EXPECT_TRUE(files[name] == data) << name << " differs";
    }
    for (const auto& [path, data] : kit::tree(run.c()))
        EXPECT_EQ(path.rfind(std::string(b.dir) + "/", 0), 0u) << "outside the install directory: " << path;
}

// What a run on a fresh disk made there, as the report lists it: every
// folder and file, in path order, with the files' sizes; then the disk's
// folder as drive C: and each file's CRC-32.
std::string made_lines(const fs::path& disk) {
    std::map<std::string, std::string> lines, crcs;
    for (const auto& entry : fs::recursive_directory_iterator(disk)) {
        std::string path = "C:\\" + fs::relative(entry.path(), disk).string();
        std::replace(path.begin(), path.end(), '/', '\\');
        lines[path] = "created=" + path +
                      (entry.is_directory() ? std::string("\\") : " " + std::to_string(entry.file_size())) + "\n";
        if (entry.is_directory()) continue;
        Bytes b = kit::read_bytes(entry.path());
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08lX", crc32(0L, b.data(), static_cast<uInt>(b.size())));
        crcs[path] = "crc=" + path + " " + crc + "\n";
    }
    std::string all;
    for (const auto& [path, line] : lines) all += line;
    all += "drive=C: " + fs::canonical(disk).string() + "\n";
    for (const auto& [path, line] : crcs) all += line;
    return all;
}

TEST(EndToEnd, EveryBuildInstallsTheDemoCd) {
    // A click on the third size box chooses the Large install.
    const char* large_intl = "key Enter; wait 5; key Enter; wait 5; click 424 236; wait 5; key Enter; wait 3000; key Enter";
    const char* large_nl = "key Enter; wait 5; click 440 236; wait 5; key Enter; wait 3000; key Enter";
    struct Case {
        const Build* build;
        const char* env;
        char letter;
        char size;
        const char* lang_line;
        const char* script;
    } cases[] = {
        {&intl, "", 'E', '1', "LANGUAGE=ENG\r\n", nullptr},
        {&intl, "KT_COUNTRY=33", 'F', '1', "LANGUAGE=FRE\r\n", nullptr},
        {&intl, "KT_COUNTRY=34", 'S', '1', "LANGUAGE=SPA\r\n", nullptr},
        {&intl, "KT_COUNTRY=39", 'I', '1', "LANGUAGE=ITA\r\n", nullptr},
        {&intl, "KT_MOUSE=present", 'E', '3', "LANGUAGE=ENG\r\n", large_intl},
        {&german, "", 'G', '1', "LANGUAGE=GER\r\n", nullptr},
        {&dutch, "", 'D', '1', "LANGUAGE=NL\r\n", nullptr},
        {&dutch, "KT_MOUSE=present", 'D', '3', "LANGUAGE=NL\r\n", large_nl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.build->name) + " " + c.env + " size " + c.size);
        Machine run;
        Outcome o = run.start(*c.build, DEMO_CD, c.env, c.script);
        EXPECT_EQ(o.exit_code, 0) << o.out;
        EXPECT_EQ(o.report, "exit=0\ncwd=C:\\" + std::string(c.build->dir) + "\n") << o.out;
        EXPECT_NE(o.out.find("C:\\" + std::string(c.build->dir) + "\\SOUND\\CLICK.VOC"), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("== Message =="), std::string::npos) << o.out;
        expect_demo_installed(run, *c.build, archive_name(*c.build, c.size, c.letter), c.lang_line);
        EXPECT_EQ(o.made, made_lines(run.c())) << "the report's install log";
        // The finished screen's last command starts the game: the demo holds that program.
        const std::string cd_line = "\n CD \\" + std::string(c.build->dir) + "\n ";
        const size_t at = o.out.find(cd_line);
        ASSERT_NE(at, std::string::npos) << o.out;
        const size_t start = at + cd_line.size();
        const std::string command = o.out.substr(start, o.out.find('\n', start) - start);
        EXPECT_TRUE(fs::exists(run.c() / c.build->dir / (command + ".EXE"))) << command << ".EXE is not installed";
    }
}

std::vector<kit::Entry> small_game() {
    return {{"README.TXT", kit::text("read me\r\n")},
            {"DATA\\BIG.BIN", kit::pattern(100000, 2)},
            {"SOUND\\A.VOC", kit::smooth(20000, 3)}};
}

Bytes small_game_archive() { return cmp::build_archive(small_game(), 9); }

// Enough passes (one frame each) to be still busy when a key arrives.
Bytes long_game_archive() { return cmp::build_archive({{"DATA\\HUGE.BIN", kit::pattern(4000000, 5)}}, 1); }

Bytes crc_damaged() {
    kit::Parts p = kit::parts_of(small_game());
    p.stream[4] ^= 1;  // README.TXT
    p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
    kit::repack(p);
    return kit::assemble(p);
}

Bytes stream_damaged() {
    kit::Parts p = kit::parts_of(small_game());
    p.packed[0] = 0x07;
    return kit::assemble(p);
}

Bytes no_directory() {
    kit::Parts p = kit::parts_of(small_game());
    p.dir_size = 0;
    return kit::assemble(p);
}

Bytes climbing_name() {
    return kit::assemble(kit::parts_of({{"OK.TXT", kit::text("ok")}, {"..\\EVIL.TXT", kit::text("evil")}}));
}

struct FailCase {
    const char* what;
    const Build* build;
    std::function<Bytes()> archive;  // none: the CD holds no archive
    std::string message;             // the dialog's error line
    const char* env;
    const char* script;
    std::function<void(const fs::path& dir)> check;  // the install directory
};

TEST(EndToEnd, FailuresShowTheErrorInTheBuildsLanguageAndExit10) {
    auto partly = [](const char* file, size_t full) {
        return [file, full](const fs::path& dir) {
            Bytes b = kit::read_bytes(dir / file);
            EXPECT_TRUE(fs::exists(dir / file)) << file << " stays on disk";
            EXPECT_LT(b.size(), full);
            EXPECT_FALSE(fs::exists(dir / "INSTALL.DAT"));
        };
    };
    const FailCase cases[] = {
        {"archive missing", &intl, nullptr, "File error reading from file \"D:\\KESTR_E1.CMP\".", "", nullptr, nullptr},
        {"file CRC wrong", &intl, crc_damaged, "The unpacked file C:\\KESTRANE\\README.TXT has a CRC error", "",
         nullptr, [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "README.TXT")); }},
        {"dir_size 0", &intl, no_directory, "Unable to allocate memory for workspace", "", nullptr, nullptr},
        {"Enter during the install aborts", &intl, long_game_archive, "Installation aborted", "",
         "key Enter; wait 5; key Enter; wait 5; key Enter; wait 2; key Enter; wait 3000; key Enter",
         partly("DATA/HUGE.BIN", 4000000)},
        {"Ctrl-C during the install aborts", &intl, long_game_archive, "Installation aborted", "",
         "key Enter; wait 5; key Enter; wait 5; key Enter; wait 2; ctrl-c; wait 3000; key Enter",
         partly("DATA/HUGE.BIN", 4000000)},
        {"Esc during the install aborts (German)", &german, long_game_archive, "Installation abgebrochen", "",
         "key Enter; wait 5; key Enter; wait 2; key Esc; wait 3000; key Enter", partly("DATA/HUGE.BIN", 4000000)},
        {"German CRC error names no file", &german, crc_damaged, "Die entpackte Datei hat einen CRC Fehler", "",
         nullptr, nullptr},
        {"German damaged archive", &german, stream_damaged, "Archiv-Datei \"D:\\KESTR_G1.CMP\" hat falsches Format", "",
         nullptr, nullptr},
        {"Dutch disk full", &dutch, small_game_archive,
         "Kan niet naar bestand \"C:\\KESTRANE\\DATA\\BIG.BIN\" schrijven.", "KT_DISK_LIMIT=C:40000", nullptr,
         partly("DATA/BIG.BIN", 100000)},
        // The characters cmptool's pack refuses are the ones this refuses.
        {"a '+' in a name", &intl, [] { return cmp::build_archive({{"A+B.TXT", kit::text("x")}}, 9); },
         "Unable to create file \"C:\\KESTRANE\\A+B.TXT\".", "", nullptr, nullptr},
        {"a '[' in a folder's name", &intl, [] { return cmp::build_archive({{"NOTES[1]\\A.TXT", kit::text("x")}}, 9); },
         "Unable to make the directory \"C:\\KESTRANE\\NOTES[1]\".", "", nullptr, nullptr},
        {"a file where a folder must go", &intl,
         [] { return cmp::build_archive({{"DATA", kit::text("x")}, {"DATA\\A.TXT", kit::text("a")}}, 9); },
         "Unable to create file \"C:\\KESTRANE\\DATA\\A.TXT\".", "", nullptr, nullptr},
        {"Dutch name climbing out", &dutch, climbing_name, "Kan bestand \"C:\\KESTRANE\\..\\EVIL.TXT\" niet aanmaken.",
         "", nullptr, [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "OK.TXT")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine run;
        if (c.archive)
            kit::write_bytes(run.cd() / archive_name(*c.build), c.archive());
        Outcome o = run.start(*c.build, run.cd(), c.env, c.script);
        EXPECT_EQ(o.exit_code, 10) << o.out;
        EXPECT_EQ(o.report, "exit=10\ncwd=C:\\\n") << o.out;
        std::string dialog = "== Message ==\n" + std::string(c.build->heading) + "\n\n" + c.message + "\n[";
        EXPECT_NE(o.out.find(dialog), std::string::npos) << o.out;
        if (c.check)
            c.check(run.c() / c.build->dir);
        for (const auto& [path, data] : kit::tree(run.c()))
            EXPECT_EQ(path.rfind(std::string(c.build->dir) + "/", 0), 0u) << "outside the install directory: " << path;
    }
}

// The English text of each fatal error, as the dialog shows it.
std::string english_error(const kit::Expect& e) {
    const char* format[] = {"Unable to find file \"%s\".", "Unable to create file \"%s\".",
                            "File error reading from file \"%s\".", "File error writing to file \"%s\".",
                            "Unable to make the directory \"%s\".",
                            "Unable to find suitable drive to install program on.", "Installation aborted",
                            "The unpacked file %s has a CRC error", "Packed file %s read error.",
                            "Unable to allocate memory for workspace"};
    char text[512];
    std::snprintf(text, sizeof text, format[e.code], e.arg.c_str());
    return text;
}

// The whole table of archives once more, through the international build:
// the same files on disk, and for each fault the dialog's English text with
// its argument, exit code 10 and the start directory made current.
TEST(EndToEnd, TableOfArchivesThroughTheInstaller) {
    for (const kit::ArchiveCase& c : kit::archive_cases()) {
        kit::Knobs knobs;
        Machine run;
        fs::create_directories(run.c() / "KESTRANE");
        c.setup({run.c(), run.cd()}, knobs);
        if (knobs.abort_at_turn)
            continue;  // a key in the middle of the install: its own case below
        SCOPED_TRACE(c.what);
        std::string env = knobs.disk_limit ? "KT_DISK_LIMIT=C:" + std::to_string(knobs.disk_limit) : "";
        Outcome o = run.start(intl, run.cd(), env);
        if (c.expect.ok) {
            EXPECT_EQ(o.report, "exit=0\ncwd=C:\\KESTRANE\n") << o.out;
            EXPECT_EQ(o.out.find("== Message =="), std::string::npos) << o.out;
        } else {
            EXPECT_EQ(o.report, "exit=10\ncwd=C:\\\n") << o.out;
            std::string dialog = "== Message ==\n" + std::string(intl.heading) + "\n\n" + english_error(c.expect) + "\n[Quit]";
            EXPECT_NE(o.out.find(dialog), std::string::npos) << o.out;
        }
        if (c.check)
            c.check(run.c());
        for (const auto& [path, data] : kit::tree(run.c()))
            EXPECT_EQ(path.rfind("KESTRANE/", 0), 0u) << "outside the install directory: " << path;
    }
}

}  // namespace

// The last steps under conditions the user or the host made: the disk full
// while install.dat is written, a FIFO where a file goes, a drive's root and
// a name typed with a backslash at its end as the destination.
TEST(EndToEnd, LastStepsHoldUnderHostileConditions) {
    const uint64_t unpacked = 9 + 100000 + 20000;  // small_game()
    const char* root_script =
        "key Enter; wait 5; key Backspace; key Backspace; key Backspace; key Backspace; key Backspace; "
        "key Backspace; key Backspace; key Backspace; key Enter; wait 5; key Enter; wait 3000; key Enter";
    const char* sub_script =
        "key Enter; wait 5; key N; key E; key W; key \\; key S; key U; key B; key \\; key Enter; wait 5; key Enter; "
        "wait 3000; key Enter";
    struct Case {
        const char* what;
        std::string env;
        const char* script;
        std::function<void(const fs::path& c)> before;
        std::string error;                                  // the dialog's English line; empty: a finished install
        std::string cwd;                                    // where the run leaves DOS
        std::string dir;                                    // the install directory below C:, "" for the root
        std::string dat = "PATH=D:\\\r\nLANGUAGE=ENG\r\n";  // a finished install's INSTALL.DAT
    } cases[] = {
        {"disk full while install.dat is written", "KT_DISK_LIMIT=C:" + std::to_string(unpacked + 10), nullptr,
         [](const fs::path& c) { kit::write_bytes(c / "KESTRANE/INSTALL.DAT", kit::text("sound=on\r\n")); },
         "File error writing to file \"install.dat\".", "C:\\", "KESTRANE"},
        {"a FIFO where a file goes", "", nullptr,
         [](const fs::path& c) {
             fs::create_directories(c / "KESTRANE/DATA");
             ASSERT_EQ(mkfifo((c / "KESTRANE/DATA/BIG.BIN").c_str(), 0666), 0);
         },
         "Unable to create file \"C:\\KESTRANE\\DATA\\BIG.BIN\".", "C:\\", "KESTRANE"},
        {"install.bak a folder, which can be neither removed nor replaced", "", nullptr,
         [](const fs::path& c) {
             fs::create_directories(c / "KESTRANE/INSTALL.BAK/KEEP");
             kit::write_bytes(c / "KESTRANE/INSTALL.DAT", kit::text("sound=on\r\n"));
         },
         "", "C:\\KESTRANE", "KESTRANE", "SOUND=ON\r\nPATH=D:\\\r\nLANGUAGE=ENG\r\n"},
        {"the drive's root", "", root_script, nullptr, "", "C:\\", ""},
        {"a name ending in a backslash", "", sub_script, nullptr, "", "C:\\NEW\\SUB", "NEW/SUB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine run;
        kit::write_bytes(run.cd() / archive_name(intl), small_game_archive());
        if (c.before)
            c.before(run.c());
        Outcome o = run.start(intl, run.cd(), c.env, c.script);
        fs::path dir = c.dir.empty() ? run.c() : run.c() / c.dir;
        if (c.error.empty()) {
            EXPECT_EQ(o.report, "exit=0\ncwd=" + c.cwd + "\n") << o.out;
            EXPECT_EQ(o.out.find("== Message =="), std::string::npos) << o.out;
            EXPECT_EQ(kit::read_bytes(dir / "DATA/BIG.BIN"), kit::pattern(100000, 2));
            EXPECT_EQ(dat_text(kit::read_bytes(dir / "INSTALL.DAT")), c.dat);
        } else {
            EXPECT_EQ(o.report, "exit=10\ncwd=" + c.cwd + "\n") << o.out;
            std::string dialog = "== Message ==\n" + std::string(intl.heading) + "\n\n" + c.error + "\n[";
            EXPECT_NE(o.out.find(dialog), std::string::npos) << o.out;
        }
        if (c.env.find("KT_DISK_LIMIT") != std::string::npos) {
            // The previous settings stay where they were.
            EXPECT_EQ(dat_text(kit::read_bytes(dir / "INSTALL.DAT")), "sound=on\r\n");
            EXPECT_FALSE(fs::exists(dir / "INSTALL.BAK"));
        }
        std::string prefix = c.dir.empty() ? "" : c.dir + "/";
        for (const auto& [path, data] : kit::tree(run.c()))
            EXPECT_EQ(path.rfind(prefix, 0), 0u) << "outside the install directory: " << path;
    }
}

// A signal from the host ends a waiting installer at its next safe point:
// SIGTERM and SIGHUP with exit code 10 and the report, SIGINT as DOS's
// Ctrl-C, which the installer's own handler answers.
TEST(EndToEnd, HostSignalsReachTheInstaller) {
    // The shot is taken once the finished screen waits for input.
    const std::string to_finished = "key Enter; wait 5; key Enter; wait 5; key Enter; shot ready.png";
    struct Case {
        const char* signal;
        const char* report;
    } cases[] = {
        {"TERM", "exit=10\ncwd=C:\\KESTRANE\n"},
        {"HUP", "exit=10\ncwd=C:\\KESTRANE\n"},
        {"INT", "exit=0\ncwd=C:\\KESTRANE\n"},  // as the script's ctrl-c ends this screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        Machine run;
        kit::write_bytes(run.cd() / archive_name(intl), small_game_archive());
        Outcome o = run.start_and_signal(intl, to_finished.c_str(), c.signal, "ready.png");
        EXPECT_EQ(o.report, c.report) << o.out;
        EXPECT_EQ(o.exit_code, c.report[5] == '1' ? 10 : 0) << o.out;
        EXPECT_EQ(kit::read_bytes(run.c() / "KESTRANE/DATA/BIG.BIN"), kit::pattern(100000, 2));
    }
}
