// DOS paths on host folders: lookup whatever the case, confinement to the
// drive's folder, new names upper case, per-drive current directories.
#include <gtest/gtest.h>

#include <functional>

#include "platform/drives.h"
#include "platform/pc.h"
#include "test_support.h"

using namespace kt_test;

namespace {

class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "c/Games/Kestrane/readme.txt", "r");
        write_file(dir / "c/autoexec.bat", "a");
        fs::create_directories(dir / "d/SUB");
        write_file(dir / "outside/secret.txt", "s");
        ASSERT_TRUE(drives.map(2, dir / "c", false));
        ASSERT_TRUE(drives.map(3, dir / "d", true));
        drives.select(2);
        root = fs::canonical(dir / "c").string();
    }
    TempDir dir;
    kt::DosDrives drives;
    std::string root;
};

struct PathCase {
    const char* dos;
    uint16_t error;
    const char* host;  // below C:'s folder; for new names the name created
    bool exists;
};

TEST_F(Drives, TranslatesPathsInsideTheDrive) {
    KT_POSIX_HOST_ONLY("host paths compared in the POSIX spelling (the Windows host keeps the DOS spelling a case-insensitive lookup found)");
    const PathCase cases[] = {
        {"C:\\GAMES\\KESTRANE\\README.TXT", 0, "Games/Kestrane/readme.txt", true},
        {"c:\\games\\kestrane\\Readme.Txt", 0, "Games/Kestrane/readme.txt", true},
        {"C:/Games/Kestrane/readme.txt", 0, "Games/Kestrane/readme.txt", true},
        {"\\GAMES\\.\\KESTRANE\\", 0, "Games/Kestrane", true},
        {"GAMES\\KESTRANE\\..\\..\\AUTOEXEC.BAT", 0, "autoexec.bat", true},
        {"C:\\GAMES\\newfile.txt", 0, "Games/NEWFILE.TXT", false},
        {"C:\\..\\..\\..\\AUTOEXEC.BAT", 0, "autoexec.bat", true},  // '..' stops at the root
        {"C:\\NOWHERE\\X.TXT", DOSERR_PATH_NOT_FOUND, "", false},
        {"C:\\AUTOEXEC.BAT\\X", DOSERR_PATH_NOT_FOUND, "", false},  // a file is no folder
        {"Q:\\X", DOSERR_PATH_NOT_FOUND, "", false},                // unmapped drive
        {"C:\\A*B.TXT", DOSERR_PATH_NOT_FOUND, "", false},          // not a DOS name
        {"C:\\A|B", DOSERR_PATH_NOT_FOUND, "", false},
        {"", DOSERR_PATH_NOT_FOUND, "", false},
        {"C:\\", 0, "", true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.dos);
        kt::ResolvedPath r;
        ASSERT_EQ(drives.resolve(c.dos, r), c.error);
        if (c.error) continue;
        EXPECT_EQ(r.host, *c.host ? root + "/" + c.host : root);
        EXPECT_EQ(r.exists, c.exists);
    }
}

TEST_F(Drives, HostPathsWrittenAsDosPathsStayOnTheDrive) {
    KT_POSIX_HOST_ONLY("host paths compared in the POSIX spelling");
    // An absolute host path is only names below the drive root.
    std::string host_abs = dir / "outside/secret.txt";
    kt::ResolvedPath r;
    EXPECT_EQ(drives.resolve(("C:" + host_abs).c_str(), r), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(drives.resolve("C:\\..\\outside\\secret.txt", r), DOSERR_PATH_NOT_FOUND);
    ASSERT_EQ(drives.resolve("/etc", r), 0);
    EXPECT_EQ(r.host, root + "/ETC");
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(drives.resolve("C:\\..\\..\\etc\\passwd", r), DOSERR_PATH_NOT_FOUND);
}

// A link is never followed, wherever it leads: what a lookup checked is then
// what a later call reaches, even when the host swaps a folder for a link
// in between.
TEST_F(Drives, LinksAreNeverFollowed) {
    KT_POSIX_HOST_ONLY("symbolic links need privileges on Windows");
    fs::create_symlink(dir / "outside", dir / "c/escape");
    fs::create_symlink(dir / "outside/secret.txt", dir / "c/secret.lnk");
    fs::create_symlink(dir / "c/Games", dir / "c/inside");
    fs::create_symlink(dir / "nowhere", dir / "c/dangling");
    kt::ResolvedPath r;
    for (const char* path : {"C:\\ESCAPE\\SECRET.TXT", "C:\\escape\\new.txt", "C:\\SECRET.LNK", "C:\\DANGLING",
                             "C:\\INSIDE\\KESTRANE\\README.TXT", "C:\\inside"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(drives.resolve(path, r), DOSERR_ACCESS_DENIED);
    }
    EXPECT_EQ(drives.chdir("C:\\ESCAPE"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(drives.chdir("C:\\INSIDE"), DOSERR_ACCESS_DENIED);

    // The current directory swapped for a link after it was entered.
    ASSERT_EQ(drives.chdir("C:\\GAMES\\KESTRANE"), 0);
    fs::rename(dir / "c/Games", dir / "c/Moved");
    fs::create_symlink(dir / "outside", dir / "c/Games");
    EXPECT_EQ(drives.resolve("SECRET.TXT", r), DOSERR_ACCESS_DENIED);
}

TEST_F(Drives, TheExactSpellingWinsThenTheUpperCaseOne) {
    KT_POSIX_HOST_ONLY("needs a case-sensitive folder holding two spellings of a name");
    write_file(dir / "c/Games/data.txt", "1");
    write_file(dir / "c/Games/DATA.TXT", "2");
    write_file(dir / "c/Games/Data.txt", "3");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\GAMES\\Data.txt", "Games/Data.txt"},
        {"C:\\GAMES\\data.txt", "Games/data.txt"},
        {"C:\\GAMES\\dAtA.tXt", "Games/DATA.TXT"},
    };
    for (const auto& [dos, host] : cases) {
        SCOPED_TRACE(dos);
        kt::ResolvedPath r;
        ASSERT_EQ(drives.resolve(dos, r), 0);
        EXPECT_EQ(r.host, root + "/" + host);
    }
}

// Folder listings are kept between calls: every change the host makes in
// between, in the folder or to the folder itself, must show at the next
// lookup in any spelling.
TEST_F(Drives, LookupsSeeHostChangesMadeBetweenCalls) {
    KT_POSIX_HOST_ONLY("host paths compared in the POSIX spelling");
    struct Step {
        const char* what;
        std::function<void()> host_change;
        const char* dos;
        uint16_t error;
        const char* host;  // below C:'s folder
        bool exists;
    };
    const Step steps[] = {
        {"missing name", [] {}, "C:\\GAMES\\NOTES.TXT", 0, "Games/NOTES.TXT", false},
        {"file made", [&] { write_file(dir / "c/Games/notes.txt", "n"); }, "C:\\GAMES\\NOTES.TXT", 0,
         "Games/notes.txt", true},
        {"file gone", [&] { fs::remove(dir / "c/Games/notes.txt"); }, "C:\\GAMES\\NOTES.TXT", 0, "Games/NOTES.TXT",
         false},
        {"file renamed in", [&] { write_file(dir / "c/Games/x", "x"); fs::rename(dir / "c/Games/x", dir / "c/Games/Notes.Txt"); },
         "C:\\GAMES\\notes.txt", 0, "Games/Notes.Txt", true},
        {"folder renamed away", [&] { fs::rename(dir / "c/Games", dir / "c/Spiele"); },
         "C:\\GAMES\\KESTRANE\\README.TXT", DOSERR_PATH_NOT_FOUND, "", false},
        {"folder under its new name", [] {}, "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/Kestrane/readme.txt",
         true},
        {"folder replaced by another spelling",
         [&] {
             fs::remove_all(dir / "c/Spiele/Kestrane");
             write_file(dir / "c/Spiele/kestrane/Readme.Txt", "r");
         },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/Readme.Txt", true},
        {"second spelling beside the first",
         [&] { write_file(dir / "c/Spiele/kestrane/readme.TXT", "r"); }, "C:\\SPIELE\\KESTRANE\\ReadMe.txt", 0, "",
         true},
        {"one of the two spellings gone", [&] { fs::remove(dir / "c/Spiele/kestrane/Readme.Txt"); },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/readme.TXT", true},
        {"the other one gone too", [&] { fs::remove(dir / "c/Spiele/kestrane/readme.TXT"); },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/README.TXT", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.host_change();
        kt::ResolvedPath r;
        ASSERT_EQ(drives.resolve(s.dos, r), s.error);
        if (s.error) continue;
        EXPECT_EQ(r.exists, s.exists);
        if (*s.host) {
            EXPECT_EQ(r.host, root + "/" + s.host);
        } else {
            EXPECT_TRUE(fs::is_regular_file(r.host)) << r.host;
        }
    }
}

TEST_F(Drives, EachDriveKeepsItsOwnDirectory) {
    std::string cwd;
    EXPECT_EQ(drives.chdir("D:\\SUB"), 0);
    EXPECT_EQ(drives.current(), 2);  // 3Bh changes no drive
    EXPECT_EQ(drives.chdir("games\\KESTRANE"), 0);
    ASSERT_EQ(drives.getcwd(2, cwd), 0);
    EXPECT_EQ(cwd, "GAMES\\KESTRANE");  // as DOS shows names: upper case
    ASSERT_EQ(drives.getcwd(3, cwd), 0);
    EXPECT_EQ(cwd, "SUB");
    EXPECT_EQ(drives.current_directory(), "C:\\GAMES\\KESTRANE");

    // A relative path starts in the current directory of the drive it names.
    kt::ResolvedPath r;
    ASSERT_EQ(drives.resolve("README.TXT", r), 0);
    EXPECT_TRUE(r.exists);
    ASSERT_TRUE(drives.select(3));
    EXPECT_EQ(drives.current_directory(), "D:\\SUB");
    EXPECT_EQ(drives.chdir(".."), 0);
    EXPECT_EQ(drives.current_directory(), "D:\\");
    ASSERT_EQ(drives.getcwd(2, cwd), 0);
    EXPECT_EQ(cwd, "GAMES\\KESTRANE");

    EXPECT_EQ(drives.chdir("C:\\AUTOEXEC.BAT"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(drives.chdir("C:\\MISSING"), DOSERR_PATH_NOT_FOUND);
    EXPECT_FALSE(drives.select(7));
    EXPECT_EQ(drives.getcwd(7, cwd), DOSERR_INVALID_DRIVE);
}

TEST_F(Drives, CurrentDirectoryFitsDosBuffer) {
    std::string deep = dir / "c";
    std::string dos = "C:";
    for (int i = 0; i < 8; ++i) {
        deep += "/DIRECTRY";
        dos += "\\DIRECTRY";
    }
    fs::create_directories(deep);
    EXPECT_EQ(drives.chdir(dos.c_str()), DOSERR_PATH_NOT_FOUND);  // 72 characters
    std::string too_long = "C:\\" + std::string(130, 'A');
    kt::ResolvedPath r;
    EXPECT_EQ(drives.resolve(too_long.c_str(), r), DOSERR_PATH_NOT_FOUND);
}

TEST_F(Drives, HostFoldersMapToTheMostSpecificDrive) {
    ASSERT_TRUE(drives.map(4, dir / "c/Games", true));  // E: inside C:'s folder
    auto place = drives.locate_host(dir / "c/Games/Kestrane");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->drive, 4);
    ASSERT_EQ(place->parts.size(), 1u);
    EXPECT_EQ(place->parts[0], "Kestrane");
    EXPECT_FALSE(drives.locate_host(dir / "outside").has_value());
    EXPECT_TRUE(drives.enter_host_folder(dir / "c/Games/Kestrane"));
    EXPECT_EQ(drives.current_directory(), "E:\\KESTRANE");
    EXPECT_FALSE(drives.map(5, dir / "missing", false));
}

TEST(DosNames, HostNamesShowInCodePage437UpperCase) {
    EXPECT_EQ(kt::dos_name("readme.txt"), "README.TXT");
    EXPECT_EQ(kt::dos_name("m\xc3\xbcll"), "M\x81LL");  // ü is 81h; only ASCII letters change case
}

}  // namespace
