// DOS paths on host folders: lookup whatever the case, confinement to the
// drive's folder, new names upper case, per-drive current directories. Run
// over every host file system a program can write on (support/
// host_fs_kinds.cpp).
#include <gtest/gtest.h>

#include <functional>

#include "bed_test.h"
#include "mem_host_fs.h"
#include "platform/dos/drives.h"
#include "platform/pc.h"

using namespace kt_test;

namespace {

class Drives : public BedTest {
protected:
    void SetUp() override {
        bed->put_file("c/Games/Kestrane/readme.txt", "r");
        bed->put_file("c/autoexec.bat", "a");
        bed->put_folder("d/SUB");
        bed->put_file("outside/secret.txt", "s");
        ASSERT_TRUE(drives.map(2, bed->path("c"), false));
        ASSERT_TRUE(drives.map(3, bed->path("d"), true));
        drives.select(2);
        root = drives.drive(2)->root;
    }
    // The host path of `rel` below C:'s folder, in any case where the host
    // matches names so.
    void expect_below_c(const std::string& host, const std::string& rel) const {
        EXPECT_PRED3(same_host_path, host, rel.empty() ? root : root + "/" + rel, traits().case_sensitive);
    }
    kt::DosDrives drives{bed->fs()};
    std::string root;
};

struct PathCase {
    const char* dos;
    uint16_t error;
    const char* host;  // below C:'s folder; for new names the name created
    bool exists;
};

TEST_P(Drives, TranslatesPathsInsideTheDrive) {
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
        expect_below_c(r.host, c.host);
        EXPECT_EQ(r.exists, c.exists);
    }
}

TEST_P(Drives, HostPathsWrittenAsDosPathsStayOnTheDrive) {
    // An absolute host path is only names below the drive root.
    std::string host_abs = bed->path("outside/secret.txt");
    kt::ResolvedPath r;
    EXPECT_EQ(drives.resolve(("C:" + host_abs).c_str(), r), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(drives.resolve("C:\\..\\outside\\secret.txt", r), DOSERR_PATH_NOT_FOUND);
    ASSERT_EQ(drives.resolve("/etc", r), 0);
    expect_below_c(r.host, "ETC");
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(drives.resolve("C:\\..\\..\\etc\\passwd", r), DOSERR_PATH_NOT_FOUND);
}

// A link is never followed, wherever it leads: what a lookup checked is then
// what a later call reaches, even when the host swaps a folder for a link
// in between.
TEST_P(Drives, LinksAreNeverFollowed) {
    KT_SKIP_UNLESS(traits().links, "no symbolic links");
    bed->put_link("c/escape", "outside");
    bed->put_link("c/secret.lnk", "outside/secret.txt");
    bed->put_link("c/inside", "c/Games");
    bed->put_link("c/dangling", "nowhere");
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
    bed->move("c/Games", "c/Moved");
    bed->put_link("c/Games", "outside");
    EXPECT_EQ(drives.resolve("SECRET.TXT", r), DOSERR_ACCESS_DENIED);
}

TEST_P(Drives, TheExactSpellingWinsThenTheUpperCaseOne) {
    KT_SKIP_UNLESS(traits().case_sensitive, "no folder holding two spellings of a name");
    bed->put_file("c/Games/data.txt", "1");
    bed->put_file("c/Games/DATA.TXT", "2");
    bed->put_file("c/Games/Data.txt", "3");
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
TEST_P(Drives, LookupsSeeHostChangesMadeBetweenCalls) {
    struct Step {
        const char* what;
        std::function<void()> host_change;
        const char* dos;
        uint16_t error;
        const char* host;  // below C:'s folder
        bool exists;
        bool two_spellings = false;  // needs a folder that holds two spellings of a name
    };
    const Step steps[] = {
        {"missing name", [] {}, "C:\\GAMES\\NOTES.TXT", 0, "Games/NOTES.TXT", false},
        {"file made", [&] { bed->put_file("c/Games/notes.txt", "n"); }, "C:\\GAMES\\NOTES.TXT", 0,
         "Games/notes.txt", true},
        {"file gone", [&] { bed->erase("c/Games/notes.txt"); }, "C:\\GAMES\\NOTES.TXT", 0, "Games/NOTES.TXT",
         false},
        {"file renamed in", [&] { bed->put_file("c/Games/x", "x"); bed->move("c/Games/x", "c/Games/Notes.Txt"); },
         "C:\\GAMES\\notes.txt", 0, "Games/Notes.Txt", true},
        {"folder renamed away", [&] { bed->move("c/Games", "c/Spiele"); },
         "C:\\GAMES\\KESTRANE\\README.TXT", DOSERR_PATH_NOT_FOUND, "", false},
        {"folder under its new name", [] {}, "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/Kestrane/readme.txt",
         true},
        {"folder replaced by another spelling",
         [&] {
             bed->erase("c/Spiele/Kestrane");
             bed->put_file("c/Spiele/kestrane/Readme.Txt", "r");
         },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/Readme.Txt", true},
        {"second spelling beside the first",
         [&] { bed->put_file("c/Spiele/kestrane/readme.TXT", "r"); }, "C:\\SPIELE\\KESTRANE\\ReadMe.txt", 0, "",
         true, true},
        {"one of the two spellings gone", [&] { bed->erase("c/Spiele/kestrane/Readme.Txt"); },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/readme.TXT", true, true},
        {"the other one gone too", [&] { bed->erase("c/Spiele/kestrane/readme.TXT"); },
         "C:\\SPIELE\\KESTRANE\\README.TXT", 0, "Spiele/kestrane/README.TXT", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.two_spellings && !traits().case_sensitive) break;
        s.host_change();
        kt::ResolvedPath r;
        ASSERT_EQ(drives.resolve(s.dos, r), s.error);
        if (s.error) continue;
        EXPECT_EQ(r.exists, s.exists);
        if (*s.host) {
            expect_below_c(r.host, s.host);
        } else {
            ASSERT_EQ(r.host.rfind(root + "/", 0), 0u) << r.host;
            EXPECT_TRUE(bed->contents("c/" + r.host.substr(root.size() + 1))) << r.host;
        }
    }
}

TEST_P(Drives, EachDriveKeepsItsOwnDirectory) {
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

TEST_P(Drives, CurrentDirectoryFitsDosBuffer) {
    std::string deep = "c";
    std::string dos = "C:";
    for (int i = 0; i < 8; ++i) {
        deep += "/DIRECTRY";
        dos += "\\DIRECTRY";
    }
    bed->put_folder(deep);
    EXPECT_EQ(drives.chdir(dos.c_str()), DOSERR_PATH_NOT_FOUND);  // 72 characters
    std::string too_long = "C:\\" + std::string(130, 'A');
    kt::ResolvedPath r;
    EXPECT_EQ(drives.resolve(too_long.c_str(), r), DOSERR_PATH_NOT_FOUND);
}

TEST_P(Drives, HostFoldersMapToTheMostSpecificDrive) {
    ASSERT_TRUE(drives.map(4, bed->path("c/Games"), true));  // E: inside C:'s folder
    auto place = drives.locate_host(bed->path("c/Games/Kestrane"));
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->drive, 4);
    ASSERT_EQ(place->parts.size(), 1u);
    EXPECT_EQ(place->parts[0], "Kestrane");
    EXPECT_FALSE(drives.locate_host(bed->path("outside")).has_value());
    EXPECT_TRUE(drives.enter_host_folder(bed->path("c/Games/Kestrane")));
    EXPECT_EQ(drives.current_directory(), "E:\\KESTRANE");
    EXPECT_FALSE(drives.map(5, bed->path("missing"), false));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Drives, ::testing::ValuesIn(writable_host_fs_kinds()), kind_name);

// A drive map put over another lets go of the old drives' folders through
// the old file system, while that still exists.
TEST(DriveMaps, OneAssignedOverAnotherClosesItsFoldersFirst) {
    auto old_fs = std::make_shared<MemHostFs>();
    old_fs->put_folder("/c/SUB");
    kt::DosDrives drives{old_fs};
    ASSERT_TRUE(drives.map(2, "/c", false));
    kt::ResolvedPath r;
    ASSERT_EQ(drives.resolve("C:\\SUB\\X.TXT", r), 0);
    r = {};
    std::weak_ptr<MemHostFs> watch = old_fs;
    old_fs.reset();
    auto new_fs = std::make_shared<MemHostFs>();
    new_fs->put_folder("/d");
    kt::DosDrives other{new_fs};
    ASSERT_TRUE(other.map(3, "/d", true));
    drives = std::move(other);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(new_fs->open_handles(), 1u);  // D:'s root, now in `drives`
    EXPECT_EQ(drives.drive(2), nullptr);
}

TEST(DosNames, HostNamesShowInCodePage437UpperCase) {
    EXPECT_EQ(kt::dos_name("readme.txt"), "README.TXT");
    EXPECT_EQ(kt::dos_name("m\xc3\xbcll"), "M\x81LL");  // ü is 81h; only ASCII letters change case
}

}  // namespace
