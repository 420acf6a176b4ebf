// install.dat after an install, for the build this executable links (its
// cases, tests/lang/cases_<build>.cpp): the archive letter the build looks
// for and the PATH and LANGUAGE lines it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "archive_kit.h"
#include "build_cases.h"
#include "extract/extract.h"
#include "lang/lang.h"
#include "platform_pc.h"
#include "spine/fatal_error.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;
using kit::Bytes;

namespace {

// The tests run in the build's first language.
std::string language_line(const CarriedLanguage& language) { return std::string("LANGUAGE=") + language.code + "\r\n"; }
// The name install() gives the archive it builds. The per-language test further down uses each
// language's own archive name instead.
const char* const ARCHIVE = build_cases.carried[0].archive;
const std::string LANG_LINE = language_line(build_cases.carried[0]);
// Goes with install()'s default source, D:\. This string and LANG_LINE must stay above the table,
// which copies them while the file's constants are initialised from top to bottom.
const std::string PATH_LINE = "PATH=D:\\\r\n";

// In both optional fields nullopt means that the file is not there at all, which is different from
// an empty one.
struct Case {
    const char* what;
    std::optional<std::string> old_dat;     // INSTALL.DAT before the install
    std::optional<std::string> packed_dat;  // an INSTALL.DAT inside the archive
    std::string expect;                     // the new INSTALL.DAT
};

// The length of a full segment. A line of 79 + 21 characters is handled as two pieces, and a piece
// holding PATH= goes together with its line end, so in that row NEXT=1 follows straight after the
// 79 X's.
const std::string x79(79, 'x'), X79(79, 'X');

// Each expected text has the surviving old lines first, upper-cased in ASCII only (\xE4 stays as
// it is), then PATH, then LANGUAGE. In the last row the archive's copy supplies the surviving
// lines, and old=1 from the disk is gone.
const Case cases[] = {
    {"no old file", std::nullopt, std::nullopt, PATH_LINE + LANG_LINE},
    {"mixed-case PATH and LANGUAGE lines are replaced, others upper-cased",
     "path=C:\\OLD\r\nsound=on\r\nLanguage=ita\r\nmusic=Off \xE4\r\n", std::nullopt,
     "SOUND=ON\r\nMUSIC=OFF \xE4\r\n" + PATH_LINE + LANG_LINE},
    {"CDPATH= and SAVEPATH= contain PATH=", "cdpath=X\r\nsavepath=C:\\SAVE\r\nvoices=1\r\n", std::nullopt,
     "VOICES=1\r\n" + PATH_LINE + LANG_LINE},
    {"a 100-character line is two segments", x79 + std::string(21, 'y') + "\r\nend=1\r\n", std::nullopt,
     X79 + std::string(21, 'Y') + "\r\nEND=1\r\n" + PATH_LINE + LANG_LINE},
    {"PATH= in the second segment drops that segment only", x79 + "aaaaaapath=c:\\aaaaaaa\r\nnext=1\r\n",
     std::nullopt, X79 + "NEXT=1\r\n" + PATH_LINE + LANG_LINE},
    {"no final line end", "sound=on\r\nmusic=off", std::nullopt,
     "SOUND=ON\r\nMUSIC=OFF\r\n" + PATH_LINE + LANG_LINE},
    {"Ctrl-Z ends the old file", "sound=on\r\n\x1Ajunk=1\r\n", std::nullopt, "SOUND=ON\r\n" + PATH_LINE + LANG_LINE},
    {"the archive carries its own install.dat", "old=1\r\n", "detail=high\r\npath=D:\\\r\nlanguage=ENG\r\n",
     "DETAIL=HIGH\r\n" + PATH_LINE + LANG_LINE},
};

struct Install {
    kit::Machine m;
    // Only names the folder under the C: root and does not create it.
    fs::path dir() const { return m.c() / "KESTRANE"; }
};

// Only prepares the run: it puts the archive on D: and sets source_dir. The caller starts the
// installation itself with run_install_caught, after any further set-up such as a disk limit.
void install(Install& r, const std::optional<std::string>& packed_dat, const char* source = "D:\\") {
    // The 500 bytes matter: the disk-full blocks set their limit at 500 + 8 to let this file
    // through and stop the next one.
    std::vector<kit::Entry> entries = {{"KESTR.EXE", kit::pattern(500, 1)}};
    if (packed_dat)
        entries.push_back({"INSTALL.DAT", kit::text(*packed_dat)});
    std::string below = std::strlen(source) > 3 ? source + 3 : "";
    std::replace(below.begin(), below.end(), '\\', '/');
    fs::path cd = r.m.d() / below;
    kit::write_bytes(cd / ARCHIVE, cmp::build_archive(entries, 9));
    std::strcpy(source_dir, source);
}

std::string file_text(const fs::path& p) {
    Bytes b = kit::read_bytes(p);
    return std::string(b.begin(), b.end());
}

TEST(InstallDat, TableOfOldFiles) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install r;
        standins_reset();
        // A leftover backup in every row, so the checks below show that it is replaced, or removed
        // when there are no earlier settings to keep.
        kit::write_bytes(r.dir() / "INSTALL.BAK", kit::text("an old backup"));
        if (c.old_dat)
            kit::write_bytes(r.dir() / "INSTALL.DAT", kit::text(*c.old_dat));
        install(r, c.packed_dat);
        FatalError e{};
        // The call returns true on a fatal error and fills e, which is printed here to explain an
        // unexpected failure.
        ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
        EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), c.expect);
        // An INSTALL.DAT from the archive takes the place of the one on disk before the backup is
        // made, so it comes first here. The backup keeps the original bytes, lower case included.
        std::optional<std::string> bak = c.packed_dat ? c.packed_dat : c.old_dat;
        if (bak)
            EXPECT_EQ(file_text(r.dir() / "INSTALL.BAK"), *bak);
        else
            EXPECT_FALSE(fs::exists(r.dir() / "INSTALL.BAK"));
        EXPECT_EQ(pc_kit::pc_current(), "C:\\KESTRANE");  // dest_dir made current
    }
}

TEST(InstallDat, PathIsTheSourceDirectory) {
    Install r;
    standins_reset();
    install(r, std::nullopt, "D:\\CD\\GAME");
    FatalError e{};
    ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
    EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), "PATH=D:\\CD\\GAME\r\n" + LANG_LINE);
}

TEST(InstallDat, ArchiveAndLanguageCodeFollowTheCurrentLanguage) {
    for (const CarriedLanguage& l : build_cases.carried) {
        SCOPED_TRACE(l.code);
        Install r;
        standins_reset();
        language_index = l.language;
        kit::write_bytes(r.m.d() / l.archive, cmp::build_archive({{"A.TXT", kit::text("a")}}, 9));
        FatalError e{};
        ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
        EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), PATH_LINE + language_line(l));
    }
    // language_index is global, and the other tests expect the first language.
    language_index = build_cases.carried[0].language;
}

// The previous settings survive whatever stands in the way of install.bak,
// and a run stopped halfway loses nothing the next run needs.
TEST(InstallDat, PreviousSettingsAreNeverLost) {
    const std::string old_dat = "sound=on\r\npath=C:\\OLD\r\n";
    // The old PATH line is dropped and the sound line upper-cased, so this text shows that the old
    // settings were read and not just left in place.
    const std::string kept = "SOUND=ON\r\n" + PATH_LINE + LANG_LINE;
    {
        SCOPED_TRACE("install.bak is a folder: it can be neither removed nor replaced");
        Install r;
        standins_reset();
        // The inner folder keeps INSTALL.BAK from being empty, so a plain folder removal fails
        // too.
        fs::create_directories(r.dir() / "INSTALL.BAK" / "KEEP");
        kit::write_bytes(r.dir() / "INSTALL.DAT", kit::text(old_dat));
        install(r, std::nullopt);
        FatalError e{};
        ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
        EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), kept);
        EXPECT_TRUE(fs::is_directory(r.dir() / "INSTALL.BAK" / "KEEP"));
        EXPECT_FALSE(fs::exists(r.dir() / "INSTALL.$$$"));
    }
    {
        SCOPED_TRACE("a run stopped after moving install.dat aside left its new file");
        Install r;
        standins_reset();
        kit::write_bytes(r.dir() / "INSTALL.BAK", kit::text("older=1\r\n"));
        // There is no INSTALL.DAT here: the settings must come from this file and not from the
        // older backup, and it must end up as the new INSTALL.BAK.
        kit::write_bytes(r.dir() / "INSTALL.$$$", kit::text(old_dat));
        install(r, std::nullopt);
        FatalError e{};
        ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
        EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), kept);
        EXPECT_EQ(file_text(r.dir() / "INSTALL.BAK"), old_dat);
        EXPECT_FALSE(fs::exists(r.dir() / "INSTALL.$$$"));
    }
    {
        SCOPED_TRACE("the disk fills up: install.dat keeps the previous settings");
        Install r;
        standins_reset();
        kit::write_bytes(r.dir() / "INSTALL.DAT", kit::text(old_dat));
        install(r, std::nullopt);
        // Set after the old file and the archive are written, so it bears on the run alone. The
        // check below wants the old text byte for byte, not the upper-cased version.
        pc_kit::limit_c(500 + 8);
        FatalError e{};
        ASSERT_TRUE(run_install_caught(&e));
        EXPECT_EQ(e.code, errWriteFile);
        EXPECT_EQ(file_text(r.dir() / "INSTALL.DAT"), old_dat);
    }
}

TEST(InstallDat, Failures) {
    {
        SCOPED_TRACE("install.dat cannot be created");
        Install r;
        standins_reset();
        fs::create_directories(r.dir() / "INSTALL.DAT");
        // With INSTALL.DAT a folder and the backup name blocked as well, the run can neither
        // create the file nor move the obstacle aside.
        fs::create_directories(r.dir() / "INSTALL.BAK" / "KEEP");
        install(r, std::nullopt);
        FatalError e{};
        ASSERT_TRUE(run_install_caught(&e));
        EXPECT_EQ(e.code, errCreateFile);
        EXPECT_EQ(e.arg, "install.dat");
    }
    {
        SCOPED_TRACE("the disk fills up while install.dat is written");
        Install r;
        standins_reset();
        install(r, std::nullopt);
        // KESTR.EXE takes 500 bytes, and the remaining 8 are too few even for the PATH line, which
        // is 10 with its line end.
        pc_kit::limit_c(500 + 8);
        FatalError e{};
        ASSERT_TRUE(run_install_caught(&e));
        EXPECT_EQ(e.code, errWriteFile);
        EXPECT_EQ(e.arg, "install.dat");
        // The program file is whole, which places the failure in the writing of install.dat and
        // not in the unpacking.
        EXPECT_EQ(kit::read_bytes(r.dir() / "KESTR.EXE").size(), 500u);
    }
}

}  // namespace
