// cmptool check-cd: a CD folder against what one installer build needs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "archive_kit.h"
#include "cmp_archive.h"
#include "extract/archive_format.h"

namespace fs = std::filesystem;
using kit::Bytes;

namespace {

// Runs the built cmptool as a separate process on CD folders made in temporary directories, and
// checks its exit status and parts of its report. Each case starts from a complete CD for one
// build, spoils it in one or more ways and expects the report to name what is missing or broken.
// Status 0 means a complete CD, 1 a CD or path that fails, and 2 wrong arguments. Some cases need
// a POSIX file system, since they make symbolic links, a FIFO and names that differ in case.
kit::CommandResult cmptool(const std::string& args) {
    return kit::run_command(std::string(CMPTOOL_PATH) + " " + args);
}

// Single quotes keep spaces and most special characters from the shell; the path itself must hold
// no single quote.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// Finds the text anywhere in the output, so a case can give just the part of a line it cares
// about.
bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// A Windows program's bytes with the version block's InternalName entry.
Bytes program(const std::string& internal_name) {
    std::string b = "MZ";
    // Both strings are written as UTF-16 little-endian: each character is followed by a zero byte,
    // and each string ends with two more. For "install" that makes 2 + 26 + 16 = 44 bytes.
    for (const std::string& s : {std::string("InternalName"), internal_name}) {
        for (char c : s)
            b += {c, '\0'};
        b += std::string(2, '\0');
    }
    return kit::text(b);
}

// Compares the whole string, so "EFSI", and any set of letters other than just "G" or "D", gives
// the international installer's name.
std::string installer_of(const std::string& letters) {
    return letters == "G" ? "install_de" : letters == "D" ? "install_nl"
                                                          : "install";
}

// The open= line is the one the checker insists on; a case below leaves it out and expects
// AUTORUN.INF to be broken.
const char inf[] = "[autorun]\r\nopen=AUTORUN.EXE\r\nicon=AUTORUN.EXE,0\r\nlabel=Kestrane\r\n";

// A CD folder for one build: its archives (small, each a little different)
// and the autorun's files.
struct Cd {
    // The CD is a subfolder of this directory, which leaves room beside it for files that must not
    // be on the CD, such as the target of a symbolic link.
    kit::TempDir tmp{"kt-check-cd"};
    fs::path root() const { return tmp.path / "cd"; }
    // With lower_case the archives and autorun.inf are lower case and Readme.txt is mixed, while
    // the programs and UPDATES.TXT stay upper case.
    Cd(const std::string& letters, bool lower_case = false) {
        for (char letter : letters)
            for (char size : {'1', '2', '3'}) {
                std::string name = std::string("KESTR_") + letter + size + ".CMP";
                // The seed differs for each archive: a letter moves it by 4 and the sizes span
                // just 3, so E1 to E3 give 325 to 327 and F1 starts at 329.
                Bytes game = kit::pattern(3000, static_cast<uint32_t>(letter * 4 + size));
                // One entry of 3000 bytes, which is where "OK, 1 files, 3000 bytes" in the cases
                // comes from.
                put(lower_case ? lower(name) : name, cmp::build_archive({{"GAME.DAT", game}}, 6));
            }
        put("AUTORUN.EXE", program("Autorun"));
        put(lower_case ? "autorun.inf" : "AUTORUN.INF", kit::text(inf));
        put("INSTALL.EXE", program(installer_of(letters)));
        put(lower_case ? "Readme.txt" : "README.TXT", kit::text("Read me.\r\n"));
        put("UPDATES.TXT", kit::text("Updates.\r\n"));
    }
    // The cases also call this with a name already on the CD, to put other contents in its place.
    void put(const std::string& name, const Bytes& bytes) const { kit::write_bytes(root() / name, bytes); }
    static std::string lower(std::string s) {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can have.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

// A report has a line for each file and a closing verdict that lists missing and broken names
// apart, and the cases look for text from both. Several told texts start in the middle of a line,
// because the temporary path before them changes from run to run.
TEST(CheckCd, NamesEverythingMissingOrBroken) {
    struct Case {
        const char* what;
        const char* build;
        const char* letters;
        std::function<void(const Cd&)> change;
        int status;
        std::vector<std::string> told;  // each must appear in the report
    } cases[] = {
        {"complete international CD", "intl", "EFSI", [](const Cd&) {}, 0, {"KESTR_E1.CMP  OK, 1 files, 3000 bytes", "KESTR_I3.CMP  OK", "UPDATES.TXT   OK", ": complete for the international build"}},
        {"complete German CD", "de", "G", [](const Cd&) {}, 0, {"KESTR_G3.CMP  OK", "complete for the German build"}},
        {"complete Dutch CD", "nl", "D", [](const Cd&) {}, 0, {"KESTR_D2.CMP  OK", "complete for the Dutch build"}},
        {"missing archive", "intl", "EFSI", [](const Cd& cd) { fs::remove(cd.root() / "KESTR_S3.CMP"); }, 1, {"KESTR_S3.CMP  MISSING (Spanish, Large)", "not complete for the international build: missing KESTR_S3.CMP"}},
        {"another build's archives", "de", "EFSI", [](const Cd&) {}, 1, {"KESTR_G1.CMP  MISSING (German, Minimum)", "missing KESTR_G1.CMP, KESTR_G2.CMP, KESTR_G3.CMP"}},
        {"damaged archive", "nl", "D", [](const Cd& cd) {
             Bytes b = kit::read_bytes(cd.root() / "KESTR_D2.CMP");
             // Changes one bit of a byte within the 12-byte header. The length stays the same, so
             // the checksum has to catch it.
             b[8] ^= 1;
             kit::write_bytes(cd.root() / "KESTR_D2.CMP", b);
         },
         1,
         {"KESTR_D2.CMP  BROKEN: ", "KESTR_D2.CMP: the directory has a CRC error", "broken KESTR_D2.CMP"}},
        {"archive cut short", "nl", "D", [](const Cd& cd) { fs::resize_file(cd.root() / "KESTR_D1.CMP", 8); }, 1, {"shorter than the 12-byte header", "broken KESTR_D1.CMP"}},
        {"missing autorun file", "intl", "EFSI", [](const Cd& cd) { fs::remove(cd.root() / "UPDATES.TXT"); }, 1, {"UPDATES.TXT   MISSING", "missing UPDATES.TXT"}},
        {"missing and broken together", "de", "G", [](const Cd& cd) {
             fs::remove(cd.root() / "INSTALL.EXE");
             fs::remove(cd.root() / "KESTR_G1.CMP");
             // These 14 bytes are longer than the 12-byte header, so this is not the cut-short
             // case again. G2 must be listed as broken, apart from the two files that are missing.
             cd.put("KESTR_G2.CMP", kit::text("not an archive"));
         },
         1,
         {"not complete for the German build: missing KESTR_G1.CMP, INSTALL.EXE; broken KESTR_G2.CMP"}},
        {"AUTORUN.INF that starts nothing", "de", "G", [](const Cd& cd) { cd.put("AUTORUN.INF", kit::text("[autorun]\r\nicon=AUTORUN.EXE,0\r\n")); }, 1, {"has no [autorun] line open=AUTORUN.EXE", "broken AUTORUN.INF"}},
        {"empty program", "de", "G", [](const Cd& cd) { cd.put("AUTORUN.EXE", {}); }, 1, {"AUTORUN.EXE: empty", "broken AUTORUN.EXE"}},
        {"another build's installer", "de", "G", [](const Cd& cd) { cd.put("INSTALL.EXE", program("install")); }, 1, {"the installer of the international build (install), not of the German build", "broken INSTALL.EXE"}},
        {"programs swapped", "nl", "D", [](const Cd& cd) {
             // Both files still begin with MZ, so the InternalName is what tells them apart.
             cd.put("AUTORUN.EXE", program("install_nl"));
             cd.put("INSTALL.EXE", program("Autorun"));
         },
         1,
         {"AUTORUN.EXE: the program \"install_nl\", not the autorun", "INSTALL.EXE: the program \"Autorun\", not the installer of the Dutch build"}},
        {"a program that is not for Windows", "intl", "EFSI", [](const Cd& cd) { cd.put("INSTALL.EXE", kit::text("\x7f"
                                                                                                                 "ELF\x01\x01")); }, 1, {"INSTALL.EXE: not a Windows program (it does not begin with MZ)", "broken INSTALL.EXE"}},
        {"a program without a version block", "de", "G", [](const Cd& cd) { cd.put("INSTALL.EXE", kit::text("MZ")); }, 0, {"INSTALL.EXE   OK"}},
        {"a folder in a file's place", "de", "G", [](const Cd& cd) {
             // The file has to go first: a directory cannot be created under a name that a file
             // holds.
             fs::remove(cd.root() / "README.TXT");
             fs::create_directory(cd.root() / "README.TXT");
         },
         1,
         {"README.TXT: a folder: the installer cannot open D:\\README.TXT", "broken README.TXT"}},
        {"two names one file on a CD", "de", "G", [](const Cd& cd) { cd.put("kestr_g3.cmp", kit::read_bytes(cd.root() / "KESTR_G3.CMP")); }, 1, {"2 files differ only in case", "broken KESTR_G3.CMP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh CD for each case, so no change carries over to the next.
        Cd cd(c.letters);
        c.change(cd);
        kit::CommandResult r = cmptool("check-cd " + q(cd.root()) + " " + c.build);
        EXPECT_EQ(r.status, c.status) << r.out;
        for (const auto& text : c.told)
            EXPECT_TRUE(has(r.out, text)) << "no \"" << text << "\" in\n"
                                          << r.out;
    }
}

// Archives the installer cannot read from its CD drive, or would stop in:
// check-cd meets each as the installer would, and the CD is not complete.
TEST(CheckCd, ReadsTheCdAsTheInstallerDoes) {
    // The returned function holds its own copy of the entries, because it runs later in the loop,
    // when this parameter is gone.
    auto with_entries = [](std::vector<cmp::Entry> entries) {
        return [entries](const Cd& cd) { cd.put("KESTR_G2.CMP", kit::assemble(kit::parts_of(entries))); };
    };
    // Puts a good entry before the tested name, so the refusal has to come from the second entry
    // and name it.
    auto refused = [&](const std::string& name) { return with_entries({{"README.TXT", kit::text("r")}, {name, kit::text("x")}}); };
    struct Case {
        const char* what;
        std::function<void(const Cd&)> change;
        // Must follow directly after the archive's path on that line, unlike the told texts of the
        // test above, which may stand anywhere.
        std::string told;  // in KESTR_G2.CMP's line
    } cases[] = {
        {"an archive that is a symbolic link", [](const Cd& cd) {
             // The moved archive is intact and lies outside the CD folder, so the link itself is
             // the reason for the refusal.
             fs::rename(cd.root() / "KESTR_G2.CMP", cd.tmp.path / "elsewhere.cmp");
             fs::create_symlink(cd.tmp.path / "elsewhere.cmp", cd.root() / "KESTR_G2.CMP");
         },
         "a symbolic link, which the installer's CD drive never follows: the installer cannot open D:\\KESTR_G2.CMP"},
        {"an archive that is a FIFO", [](const Cd& cd) {
             // mkfifo fails on a name that exists, so the archive is removed first.
             fs::remove(cd.root() / "KESTR_G2.CMP");
             ASSERT_EQ(mkfifo((cd.root() / "KESTR_G2.CMP").c_str(), 0644), 0);
         },
         "a FIFO: the installer cannot open D:\\KESTR_G2.CMP"},
        {"A+B.TXT", refused("A+B.TXT"), "entry \"A+B.TXT\" would be refused by the installer: '+' is a character DOS refuses"},
        {"A*.TXT", refused("A*.TXT"), "entry \"A*.TXT\" would be refused by the installer: '*'"},
        {"?.TXT", refused("?.TXT"), "entry \"?.TXT\" would be refused by the installer: '?'"},
        {"A<B", refused("A<B"), "entry \"A<B\" would be refused by the installer: '<'"},
        {"A|B", refused("A|B"), "entry \"A|B\" would be refused by the installer: '|'"},
        {"A\"B", refused("A\"B"), "entry \"A\"B\" would be refused by the installer: '\"'"},
        {"A;B", refused("A;B"), "entry \"A;B\" would be refused by the installer: ';'"},
        {"A,B", refused("A,B"), "entry \"A,B\" would be refused by the installer: ','"},
        {"A=B", refused("A=B"), "entry \"A=B\" would be refused by the installer: '='"},
        {"A[B]", refused("A[B]"), "entry \"A[B]\" would be refused by the installer: '['"},
        {"A>B", refused("A>B"), "entry \"A>B\" would be refused by the installer: '>'"},
        {"DATA*\\X.TXT", refused("DATA*\\X.TXT"), "entry \"DATA*\\X.TXT\" would be refused by the installer: '*'"},
        {"a folder INSTALL.DAT\\X beside a file INSTALL.DAT", with_entries({{"INSTALL.DAT", kit::text("path=x\r\n")}, {"INSTALL.DAT\\X", kit::text("x")}}), "entry \"INSTALL.DAT\\X\" would be refused by the installer: \"INSTALL.DAT\" is both a file and a folder"},
        {"a file INSTALL.DAT after a folder install.dat", with_entries({{"install.dat\\X", kit::text("x")}, {"INSTALL.DAT", kit::text("path=x\r\n")}}), "entry \"INSTALL.DAT\" would be refused by the installer: \"INSTALL.DAT\" is both a file and a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cd cd("G");
        c.change(cd);
        // Opening a FIFO that nobody writes to can block forever. After 20 seconds timeout ends
        // the tool and returns 124, which fails the status check instead of hanging the test.
        kit::CommandResult r = kit::run_command("timeout 20 " + std::string(CMPTOOL_PATH) + " check-cd " + q(cd.root()) + " de");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has(r.out, "KESTR_G2.CMP  BROKEN: " + (cd.root() / "KESTR_G2.CMP").string() + ": " + c.told))
            << "no \"" << c.told << "\" in\n"
            << r.out;
        EXPECT_TRUE(has(r.out, "not complete for the German build: broken KESTR_G2.CMP")) << r.out;
    }
}

// An archive may unpack to no more than the size screen counts on for its
// size digit: 3,072K, 8,192K, 21,504K.
TEST(CheckCd, RefusesAnArchiveLargerThanItsSize) {
    // The limits are inclusive: 3,072K is 3072 * 1024 = 3145728 bytes, which passes as size 1, and
    // one byte more is refused. Sizes 2 and 3 are also tried one byte over, and 30u << 20 =
    // 31457280 lies far beyond the largest.
    struct Case {
        char size;
        uint32_t bytes;
        bool fits;
        // For an archive that fits, the whole start of its line; otherwise just the reason, which
        // the check below puts after the name and path.
        const char* told;
    } cases[] = {
        {'1', INSTALL_SIZE_BYTES[0], true, "KESTR_G1.CMP  OK, 1 files, 3145728 bytes"},
        {'1', INSTALL_SIZE_BYTES[0] + 1, false, "unpacks to 3145729 bytes, more than the Minimum install's 3,072K (3145728 bytes)"},
        {'2', INSTALL_SIZE_BYTES[1] + 1, false, "unpacks to 8388609 bytes, more than the Normal install's 8,192K (8388608 bytes)"},
        {'3', INSTALL_SIZE_BYTES[2] + 1, false, "unpacks to 22020097 bytes, more than the Large install's 21,504K (22020096 bytes)"},
        {'3', 30u << 20, false, "unpacks to 31457280 bytes, more than the Large install's 21,504K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        Cd cd("G");
        std::string name = std::string("KESTR_G") + c.size + ".CMP";
        // Takes the place of the small archive of that size. Its single entry makes the unpacked
        // total exactly c.bytes; the other two archives stay valid, so the status depends on this
        // one.
        cd.put(name, cmp::build_archive({{"DATA\\BIG.BIN", Bytes(c.bytes, 7)}}, 1));
        kit::CommandResult r = cmptool("check-cd " + q(cd.root()) + " de");
        EXPECT_EQ(r.status, c.fits ? 0 : 1) << r.out;
        EXPECT_TRUE(has(r.out, c.fits ? c.told : name + "  BROKEN: " + (cd.root() / name).string() + ": " + c.told)) << r.out;
    }
}

// A CD drive reads names whatever their case.
TEST(CheckCd, NamesMatchWhateverTheirCase) {
    // The second argument asks for the lower-case names, while the report still uses the
    // upper-case ones it looks for.
    Cd cd("G", true);
    kit::CommandResult r = cmptool("check-cd " + q(cd.root()) + " de");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "README.TXT    OK")) << r.out;
}

// An unknown build or a missing one is a usage error with status 2. A folder that does not exist
// is a failed check with status 1, like an incomplete CD.
TEST(CheckCd, WrongArguments) {
    Cd cd("G");
    kit::CommandResult build = cmptool("check-cd " + q(cd.root()) + " fr");
    EXPECT_EQ(build.status, 2);
    EXPECT_TRUE(has(build.out, "the build is intl, de or nl, not \"fr\"")) << build.out;
    kit::CommandResult none = cmptool("check-cd " + q(cd.tmp.path / "none") + " de");
    EXPECT_EQ(none.status, 1);
    // "none" is the end of the path given, so this also shows that the message names the path.
    EXPECT_TRUE(has(none.out, "none: not a folder")) << none.out;
    EXPECT_EQ(cmptool("check-cd " + q(cd.root())).status, 2);
}

}  // namespace
