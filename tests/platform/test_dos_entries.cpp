// DOS's file services over entries the host already holds: a hard link or a
// link planted where a file goes, a long name's short alias, and the names
// find-first hands out, on the real host (POSIX, or Windows under Wine).
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "test_support.h"

using namespace kt_test;

namespace {

class DosEntries : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "c/a.txt", "hello");
        write_file(dir / "outside/victim.txt", "outside");
        ASSERT_TRUE(drives.map(2, dir / "c", false));
        drives.select(2);
    }
    std::string write_new(const char* path, const std::string& bytes) {
        dos_handle h = -1;
        if (uint16_t err = files.create(path, 0, &h)) return "error " + std::to_string(err);
        uint16_t done = 0;
        files.write(h, bytes.data(), static_cast<uint16_t>(bytes.size()), &done);
        files.close(h);
        return "";
    }
    TempDir dir;
    kt::DosDrives drives;
    kt::DosFiles files{drives};
};

// A create over an existing file makes a new file under its name; a hard
// link there is replaced, and the file it shares with a name outside stays.
TEST_F(DosEntries, CreateReplacesAHardLinkAsAnEntry) {
    fs::create_hard_link(dir / "outside/victim.txt", dir / "c/README.TXT");
    EXPECT_EQ(write_new("C:\\README.TXT", "read me"), "");
    EXPECT_EQ(read_file(dir / "c/README.TXT"), "read me");
    EXPECT_EQ(read_file(dir / "outside/victim.txt"), "outside");
    EXPECT_EQ(fs::hard_link_count(dir / "outside/victim.txt"), 1u);
    // An existing name keeps its spelling; a read-only file stays.
    EXPECT_EQ(write_new("C:\\A.TXT", "new"), "");
    EXPECT_EQ(read_file(dir / "c/a.txt"), "new");
    dos_handle h = -1;
    ASSERT_EQ(files.create("C:\\RO.TXT", DOS_ATTR_READONLY, &h), 0);
    files.close(h);
    EXPECT_EQ(files.create("C:\\RO.TXT", 0, &h), DOSERR_ACCESS_DENIED);
}

TEST_F(DosEntries, DeleteAndRenameTakeTheEntryNotTheFile) {
    fs::create_hard_link(dir / "outside/victim.txt", dir / "c/HARD.TXT");
    EXPECT_EQ(files.rename("C:\\HARD.TXT", "C:\\MOVED.TXT"), 0);
    EXPECT_EQ(files.remove("C:\\MOVED.TXT"), 0);
    EXPECT_EQ(read_file(dir / "outside/victim.txt"), "outside");
    EXPECT_FALSE(fs::exists(dir / "c/MOVED.TXT"));
}

// A long name's short alias is not that file: DOS finds no file by it and
// never reaches the long-named one through it.
TEST_F(DosEntries, AShortAliasIsNotTheFile) {
    write_file(dir / "c/GameDataFile.bin", "long");
#ifdef _WIN32
    char alias[MAX_PATH] = {};
    const std::string full = fs::path(dir / "c/GameDataFile.bin").make_preferred().string();
    const DWORD n = GetShortPathNameA(full.c_str(), alias, sizeof alias);
    const std::string short_name = fs::path(std::string(alias, n)).filename().string();
    if (n == 0 || short_name == "GameDataFile.bin") GTEST_SKIP() << "this file system makes no short names";
#else
    const std::string short_name = "GAMEDA~1.BIN";  // as Windows would make it
#endif
    SCOPED_TRACE(short_name);
    const std::string path = "C:\\" + short_name;
    kt::ResolvedPath r;
    ASSERT_EQ(drives.resolve(path.c_str(), r), 0);
    EXPECT_FALSE(r.exists);
    dos_handle h = -1;
    EXPECT_EQ(files.open(path.c_str(), DOS_OPEN_WRITE, &h), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.remove(path.c_str()), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.rename(path.c_str(), "C:\\X.BIN"), DOSERR_FILE_NOT_FOUND);
    // A new file where POSIX can make one; Windows cannot hold both names,
    // and refuses.
    const std::string made = write_new(path.c_str(), "short");
    EXPECT_TRUE(made.empty() || made == "error 5") << made;
    EXPECT_EQ(read_file(dir / "c/GameDataFile.bin"), "long");
}

// Find-first hands out only names DOS can take whole, and each leads back
// to its own file: nothing cut to the record's 12 characters, nothing
// with a character DOS refuses or code page 437 lacks.
TEST_F(DosEntries, FindFirstGivesOnlyNamesDosCanTakeWhole) {
    for (const char* name : {"ABCDEFGH.TXT", "KESTRAGAMES", "LongFileName.txt", "ABCDEFGHI.TXT", "a+b.txt", ".hidden"})
        write_file(dir / ("c/" + std::string(name)), name);
    std::ofstream(fs::path(dir / "c") / fs::path(u8"caf\u00e9.txt")) << "cafe";
    std::ofstream(fs::path(dir / "c") / fs::path(u8"\u65e5.txt")) << "sun";
    const std::vector<std::string> listed = find_all(files, "C:\\*.*", 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"A.TXT", "ABCDEFGH.TXT", "CAF\x82.TXT", "KESTRAGAMES"}));
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        dos_handle h = -1;
        EXPECT_EQ(files.open(("C:\\" + name).c_str(), DOS_OPEN_READ, &h), 0);
        files.close(h);
    }
}

// Links planted in C:, to a file outside and to nothing: DOS neither opens,
// replaces, deletes nor moves them, lists none, and nothing outside changes
// or comes into being. A Windows program cannot make a Unix link, so under
// Wine the test that runs the Windows host plants them first and names the
// folder in KT_PLANTED_LINKS (C:, with LINK.TXT and NOWHERE.EXE, beside
// outside/victim.txt).
TEST(DosPlantedLinks, NeitherFollowedNorReplaced) {
    TempDir made;
    std::string base = made.path();
    if (const char* planted = std::getenv("KT_PLANTED_LINKS")) {
        base = planted;
    } else {
        KT_POSIX_HOST_ONLY("a Windows program cannot make a Unix link; the Wine test plants them");
        write_file(made / "outside/victim.txt", "outside");
        fs::create_directories(made / "c");
        fs::create_symlink("../outside/victim.txt", made / "c/LINK.TXT");
        fs::create_symlink("../outside/new.exe", made / "c/NOWHERE.EXE");
    }
    const std::string victim = read_file(base + "/outside/victim.txt");
    ASSERT_FALSE(victim.empty());
    kt::DosDrives drives;
    kt::DosFiles files{drives};
    ASSERT_TRUE(drives.map(2, base + "/c", false));
    dos_handle h = -1;
    ASSERT_EQ(files.create("C:\\OTHER.TXT", 0, &h), 0);
    files.close(h);
    for (const char* path : {"C:\\LINK.TXT", "C:\\NOWHERE.EXE"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(files.create(path, 0, &h), 0);
        EXPECT_NE(files.open(path, DOS_OPEN_READ, &h), 0);
        EXPECT_NE(files.remove(path), 0);
        EXPECT_NE(files.rename(path, "C:\\MOVED.TXT"), 0);
    }
    DosFindData f;
    EXPECT_EQ(files.find_first("C:\\*.*", 0, &f), 0);
    EXPECT_STREQ(f.name, "OTHER.TXT");
    EXPECT_EQ(files.find_next(&f), DOSERR_NO_MORE_FILES);
    EXPECT_NE(files.rename("C:\\OTHER.TXT", "C:\\LINK.TXT"), 0);
    // Wine shows no link that leads nowhere, and a rename onto it replaces
    // the link itself: either way nothing comes into being outside.
    files.rename("C:\\OTHER.TXT", "C:\\NOWHERE.EXE");
    EXPECT_EQ(read_file(base + "/outside/victim.txt"), victim);
    EXPECT_FALSE(fs::exists(base + "/outside/new.exe"));
    EXPECT_FALSE(fs::exists(base + "/c/MOVED.TXT"));
    files.remove("C:\\OTHER.TXT");
}

}  // namespace
