// DOS file services over host folders: handles, the CD-ROM's refusals,
// find-first, the free-space figures and the full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/dos_files.h"
#include "test_support.h"

using namespace kt_test;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "c/Sub");
        write_file(dir / "c/a.txt", "hello");
        write_file(dir / "c/B.DAT", "");
        write_file(dir / "d/KESTR_E1.CMP", "archive");
        ASSERT_TRUE(drives.map(2, dir / "c", false));
        ASSERT_TRUE(drives.map(3, dir / "d", true));
        drives.select(2);
    }
    std::vector<std::string> find_all(const char* pattern, uint16_t attributes) {
        std::vector<std::string> names;
        DosFindData f;
        for (uint16_t err = files.find_first(pattern, attributes, &f); err == 0; err = files.find_next(&f))
            names.push_back(f.name + std::string(f.attributes & DOS_ATTR_DIRECTORY ? "/" : ""));
        return names;
    }
    TempDir dir;
    kt::DosDrives drives;
    kt::DosFiles files{drives};
};

TEST_F(Files, CreateWriteReadRoundTrip) {
    dos_handle h;
    uint16_t done = 0;
    ASSERT_EQ(files.create("C:\\SUB\\new.bin", 0, &h), 0);
    ASSERT_EQ(files.write(h, "0123456789", 10, &done), 0);
    EXPECT_EQ(done, 10);
    ASSERT_EQ(files.close(h), 0);
    EXPECT_EQ(read_file(dir / "c/Sub/NEW.BIN"), "0123456789");  // new names in upper case

    ASSERT_EQ(files.open("c:\\sub\\NEW.bin", DOS_OPEN_READ, &h), 0);
    char buf[16] = {};
    ASSERT_EQ(files.read(h, buf, sizeof buf, &done), 0);
    EXPECT_EQ(std::string(buf, done), "0123456789");
    ASSERT_EQ(files.read(h, buf, sizeof buf, &done), 0);
    EXPECT_EQ(done, 0);                                              // end of file
    EXPECT_EQ(files.write(h, "x", 1, &done), DOSERR_ACCESS_DENIED);  // opened for reading
    ASSERT_EQ(files.close(h), 0);
    EXPECT_EQ(files.close(h), DOSERR_INVALID_HANDLE);

    // Creating an existing file (whatever its case) truncates it in place.
    ASSERT_EQ(files.create("C:\\A.TXT", 0, &h), 0);
    files.close(h);
    EXPECT_EQ(read_file(dir / "c/a.txt"), "");
    EXPECT_FALSE(fs::exists(dir / "c/A.TXT"));
}

TEST_F(Files, WriteOfZeroBytesCutsTheFile) {
    dos_handle h;
    uint16_t done;
    ASSERT_EQ(files.open("A.TXT", DOS_OPEN_READWRITE, &h), 0);
    char buf[2];
    files.read(h, buf, 2, &done);
    ASSERT_EQ(files.write(h, buf, 0, &done), 0);
    files.close(h);
    EXPECT_EQ(read_file(dir / "c/a.txt"), "he");
}

TEST_F(Files, ErrorsAsDosReportsThem) {
    dos_handle h;
    EXPECT_EQ(files.open("C:\\MISSING.TXT", DOS_OPEN_READ, &h), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.open("C:\\NODIR\\A.TXT", DOS_OPEN_READ, &h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.open("C:\\SUB", DOS_OPEN_READ, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open("C:\\A.TXT", 3, &h), kt::DOSERR_INVALID_ACCESS);
    EXPECT_EQ(files.create("C:\\SUB", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.create("C:\\NODIR\\X", 0, &h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.remove("C:\\MISSING.TXT"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.remove("C:\\SUB"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("C:\\SUB"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("C:\\NODIR\\X"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.rename("C:\\A.TXT", "C:\\B.DAT"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.rename("C:\\MISSING", "C:\\OTHER"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.rename("C:\\A.TXT", "D:\\A.TXT"), DOSERR_NOT_SAME_DEVICE);
    uint16_t done;
    char buf[4];
    EXPECT_EQ(files.read(19, buf, 4, &done), DOSERR_INVALID_HANDLE);
    EXPECT_EQ(files.write(-1, buf, 4, &done), DOSERR_INVALID_HANDLE);

    // Read-only files refuse writing and deleting.
    ASSERT_EQ(files.create("C:\\RO.TXT", DOS_ATTR_READONLY, &h), 0);
    files.close(h);
    if (geteuid() != 0) {  // root may write anything
        EXPECT_EQ(files.open("C:\\RO.TXT", DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.remove("C:\\RO.TXT"), DOSERR_ACCESS_DENIED);
    }
}

// Only regular files are opened: a FIFO would block the open or a write, a
// device would swallow the data. Links are neither opened nor listed.
TEST_F(Files, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(mkfifo((dir / "c/PIPE.DAT").c_str(), 0666), 0);
    fs::create_symlink(dir / "c/a.txt", dir / "c/LINK.TXT");
    fs::create_symlink(dir / "c/Sub", dir / "c/LINKDIR");
    dos_handle h = -1;
    for (const char* path : {"C:\\PIPE.DAT", "C:\\LINK.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(files.create(path, 0, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.open(path, DOS_OPEN_READ, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.open(path, DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.remove(path), DOSERR_ACCESS_DENIED);
    }
    EXPECT_EQ(files.mkdir("C:\\LINKDIR\\NEW"), DOSERR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(dir / "c/Sub/NEW"));
    EXPECT_EQ(find_all("C:\\*.*", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"A.TXT", "B.DAT", "SUB/"}));
    EXPECT_EQ(read_file(dir / "c/a.txt"), "hello");
}

TEST_F(Files, RenameDeleteMkdir) {
    EXPECT_EQ(files.mkdir("C:\\SUB\\deeper"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "c/Sub/DEEPER"));
    EXPECT_EQ(files.rename("C:\\A.TXT", "C:\\SUB\\moved.txt"), 0);
    EXPECT_EQ(read_file(dir / "c/Sub/MOVED.TXT"), "hello");
    EXPECT_EQ(files.rename("C:\\SUB\\MOVED.TXT", "C:\\SUB\\moved.txt"), 0);  // same entry
    EXPECT_EQ(files.remove("C:\\SUB\\MOVED.TXT"), 0);
    EXPECT_FALSE(fs::exists(dir / "c/Sub/MOVED.TXT"));
}

TEST_F(Files, TheCdRomRefusesEveryWrite) {
    dos_handle h;
    EXPECT_EQ(files.create("D:\\NEW.TXT", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.create("D:\\KESTR_E1.CMP", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open("D:\\KESTR_E1.CMP", DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open("D:\\KESTR_E1.CMP", DOS_OPEN_READWRITE, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("D:\\DIR"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.remove("D:\\KESTR_E1.CMP"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.rename("D:\\KESTR_E1.CMP", "D:\\X.CMP"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(read_file(dir / "d/KESTR_E1.CMP"), "archive");
    EXPECT_FALSE(fs::exists(dir / "d/NEW.TXT"));
    // Reading works.
    ASSERT_EQ(files.open("d:\\kestr_e1.cmp", DOS_OPEN_READ, &h), 0);
    EXPECT_EQ(files.close(h), 0);
    EXPECT_EQ(files.disk_free(3).free_clusters, 0);
}

TEST_F(Files, HandlesRunOutAtTwenty) {
    std::vector<dos_handle> open;
    dos_handle h;
    uint16_t err;
    while ((err = files.open("C:\\A.TXT", DOS_OPEN_READ, &h)) == 0) open.push_back(h);
    EXPECT_EQ(err, DOSERR_TOO_MANY_OPEN);
    EXPECT_EQ(open.size(), 15u);  // 20 minus the five standard devices
    EXPECT_EQ(open.front(), 5);
    for (dos_handle x : open) files.close(x);
}

TEST_F(Files, FindFirstListsFilesAndDirectoriesOnRequest) {
    EXPECT_EQ(find_all("C:\\*.*", 0), (std::vector<std::string>{"A.TXT", "B.DAT"}));
    EXPECT_EQ(find_all("C:\\*.*", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"A.TXT", "B.DAT", "SUB/"}));
    EXPECT_EQ(find_all("C:\\*", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"SUB/"}));  // no extension
    EXPECT_EQ(find_all("C:\\?.TXT", 0), (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(find_all("D:\\KESTR_E?.CMP", 0), (std::vector<std::string>{"KESTR_E1.CMP"}));
    // A directory search also finds a plain file of that name, as DOS does.
    EXPECT_EQ(find_all("C:\\a.txt", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(find_all("C:\\SUB", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"SUB/"}));
    EXPECT_TRUE(find_all("C:\\SUB", 0).empty());
    DosFindData f;
    EXPECT_EQ(files.find_first("C:\\*.XYZ", 0, &f), DOSERR_NO_MORE_FILES);
    EXPECT_EQ(files.find_first("C:\\NODIR\\*.*", 0, &f), DOSERR_PATH_NOT_FOUND);

    ASSERT_EQ(files.find_first("D:\\*.CMP", 0, &f), 0);
    EXPECT_EQ(f.size, 7u);
    EXPECT_TRUE(f.attributes & DOS_ATTR_READONLY);  // on a CD
    EXPECT_GE(f.date >> 9, 0);
}

TEST_F(Files, FindFirstSeesHostChangesMadeBetweenSearches) {
    ASSERT_EQ(find_all("C:\\*.*", 0), (std::vector<std::string>{"A.TXT", "B.DAT"}));
    write_file(dir / "c/later.txt", "l");
    fs::remove(dir / "c/B.DAT");
    EXPECT_EQ(find_all("C:\\*.*", 0), (std::vector<std::string>{"A.TXT", "LATER.TXT"}));
    dos_handle h = -1;
    ASSERT_EQ(files.create("C:\\SUB\\made.txt", DOS_ATTR_NORMAL, &h), 0);
    files.close(h);
    EXPECT_EQ(find_all("C:\\SUB\\*.*", 0), (std::vector<std::string>{"MADE.TXT"}));
    fs::rename(dir / "c/Sub", dir / "c/Other");
    DosFindData f;
    EXPECT_EQ(files.find_first("C:\\SUB\\*.*", 0, &f), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(find_all("C:\\OTHER\\*.*", 0), (std::vector<std::string>{"MADE.TXT"}));
}

TEST(DosPattern, MatchesNameAndExtensionApart) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.TXT", "A.TXT", true},
        {"*.TXT", "A.TX", false},
        {"?.TXT", "AB.TXT", false},
        {"??.TXT", "A.TXT", true},
        {"A*.T*", "ABC.TMP", true},
        {"readme.txt", "README.TXT", true},
        {"KESTR_E?.CMP", "KESTR_E2.CMP", true},
        {"KESTR_E?.CMP", "KESTR_F2.CMP", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kt::dos_pattern_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DiskFree, FiguresAreCappedBelowTwoGibibytes) {
    constexpr uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
    struct Case {
        uint64_t total, available;
        uint16_t sectors_per_cluster, free_clusters, total_clusters;
    } cases[] = {
        {10 * MiB, 3 * MiB, 1, 6144, 20480},  // small disk: 512-byte clusters
        {100 * MiB, 40 * MiB, 4, 20480, 51200},
        {1 * GiB, 512 * MiB, 64, 16384, 32768},
        {500 * GiB, 200 * GiB, 64, 65524, 65524},  // today's disk: capped
        {3 * GiB, 1 * GiB, 64, 32768, 65524},
        {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        kt::DiskFree f = kt::disk_free_figures(c.total, c.available);
        EXPECT_EQ(f.bytes_per_sector, 512);
        EXPECT_EQ(f.sectors_per_cluster, c.sectors_per_cluster);
        EXPECT_EQ(f.free_clusters, c.free_clusters);
        EXPECT_EQ(f.total_clusters, std::min<uint32_t>(c.total_clusters, 65524));
        uint64_t cluster = uint64_t{f.bytes_per_sector} * f.sectors_per_cluster;
        EXPECT_LT(cluster * f.total_clusters, uint64_t{1} << 31);  // 32-bit products never wrap
    }
}

TEST_F(Files, FreeSpaceComesFromTheHostDiskAndTheLimit) {
    files.set_disk_space_source([](const std::string&, kt::HostDiskSpace& out) {
        out.total = 800ull << 30;
        out.available = 300ull << 30;
        return true;
    });
    kt::DiskFree f = files.disk_free(2);
    EXPECT_EQ(f.sectors_per_cluster, 64);
    EXPECT_EQ(f.free_clusters, 65524);
    EXPECT_EQ(f.total_clusters, 65524);
    files.set_write_limit(2, 100000);
    EXPECT_EQ(files.disk_free(2).free_clusters, 3);             // 100000 bytes in 32 KiB clusters
    EXPECT_EQ(files.disk_free(0).sectors_per_cluster, 0xFFFF);  // A: does not exist
    EXPECT_EQ(files.disk_free(9).sectors_per_cluster, 0xFFFF);
}

TEST_F(Files, WriteLimitGivesShortWrites) {
    files.set_write_limit(2, 100000);
    dos_handle h;
    ASSERT_EQ(files.create("C:\\BIG.BIN", 0, &h), 0);
    std::vector<char> chunk(32768, 'x');
    std::vector<uint16_t> counts;
    for (int i = 0; i < 5; ++i) {
        uint16_t done = 0;
        ASSERT_EQ(files.write(h, chunk.data(), 32768, &done), 0);  // a full disk is no error
        counts.push_back(done);
    }
    files.close(h);
    EXPECT_EQ(counts, (std::vector<uint16_t>{32768, 32768, 32768, 1696, 0}));
    EXPECT_EQ(fs::file_size(dir / "c/BIG.BIN"), 100000u);
}

TEST_F(Files, FullHostDiskGivesShortWrite) {
    TempDir mount_point;
    if (mount("tmpfs", mount_point.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        std::string p;
        // Detached: the drive map still holds the mount's root open.
        ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
    } unmount{mount_point.path()};
    ASSERT_TRUE(drives.map(4, mount_point.path(), false));
    dos_handle h;
    ASSERT_EQ(files.create("E:\\FILL.BIN", 0, &h), 0);
    std::vector<char> chunk(32768, 'x');
    uint32_t total = 0;
    uint16_t done = 32768;
    for (int i = 0; i < 4 && done == 32768; ++i) {
        ASSERT_EQ(files.write(h, chunk.data(), 32768, &done), 0);
        total += done;
    }
    files.close(h);
    EXPECT_LT(done, 32768);
    EXPECT_LE(total, 65536u);
    EXPECT_EQ(fs::file_size(mount_point.path() + "/FILL.BIN"), total);
}

}  // namespace
