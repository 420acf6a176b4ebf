// DOS file services over host folders: handles, the CD-ROM's refusals,
// find-first, the free-space figures and the full disk, run over every host
// file system a program can write on (support/host_fs_kinds.cpp); and how
// the host's failures reach the program, over the in-memory one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "bed_test.h"
#include "mem_host_fs.h"
#include "platform/dos/dos_files.h"
#include "test_support.h"

using namespace kt_test;

namespace {

// Each test runs once for every kind of host file system that the suite's instantiation lists. The
// bed must already exist when the fixture is constructed, since the member initialisers below call
// it before SetUp runs.
class Files : public BedTest {
protected:
    void SetUp() override {
        // Host names are put in mixed case, while the tests ask for them in other spellings, so a
        // lookup that compared case would miss them.
        bed->put_folder("c/Sub");
        bed->put_file("c/a.txt", "hello");
        bed->put_file("c/B.DAT", "");
        bed->put_file("d/KESTR_E1.CMP", "archive");
        // Drives are numbered from A: as 0, so 2 is C: and 3 is D:. The last argument makes the
        // drive a CD-ROM, which refuses writes and reports no free space.
        ASSERT_TRUE(drives.map(2, bed->path("c"), false));
        ASSERT_TRUE(drives.map(3, bed->path("d"), true));
        // C: becomes the current drive, which lets a test name a file without a drive letter, as
        // the zero-byte write test does with A.TXT.
        drives.select(2);
    }
    std::vector<std::string> find_all(const char* pattern, uint16_t attributes) {
        return kt_test::find_all(files, pattern, attributes);
    }
    // Declared before files, because DosFiles is built from it and must be destroyed first;
    // swapping the two would hand DosFiles an object that is not constructed yet.
    kt::DosDrives drives{bed->fs()};
    kt::DosFiles files{drives};
};

TEST_P(Files, CreateWriteReadRoundTrip) {
    dos_handle h;
    uint16_t done = 0;
    // The folder is asked for as SUB but is Sub on the host. The existing folder is used and keeps
    // its spelling, and only the new name is put in upper case.
    ASSERT_EQ(files.create("C:\\SUB\\new.bin", 0, &h), 0);
    ASSERT_EQ(files.write(h, "0123456789", 10, &done), 0);
    EXPECT_EQ(done, 10);
    ASSERT_EQ(files.close(h), 0);
    EXPECT_EQ(bed->tree("c/Sub"), std::vector<std::string>{"NEW.BIN"});  // new names in upper case
    EXPECT_EQ(bed->contents("c/Sub/NEW.BIN"), "0123456789");

    ASSERT_EQ(files.open("c:\\sub\\NEW.bin", DOS_OPEN_READ, &h), 0);
    char buf[16] = {};
    ASSERT_EQ(files.read(h, buf, sizeof buf, &done), 0);
    EXPECT_EQ(std::string(buf, done), "0123456789");
    // The first read asked for 16 bytes and got the file's 10, leaving the position at the end.
    // Reading there succeeds with a count of 0, so a program tells the end of a file by the count
    // and not by an error.
    ASSERT_EQ(files.read(h, buf, sizeof buf, &done), 0);
    EXPECT_EQ(done, 0);                                              // end of file
    EXPECT_EQ(files.write(h, "x", 1, &done), DOSERR_ACCESS_DENIED);  // opened for reading
    ASSERT_EQ(files.close(h), 0);
    // The first close freed the slot, so the same number now counts as a handle that was not
    // opened.
    EXPECT_EQ(files.close(h), DOSERR_INVALID_HANDLE);

    // Creating an existing file (whatever its case) replaces it under its own
    // spelling.
    ASSERT_EQ(files.create("C:\\A.TXT", 0, &h), 0);
    files.close(h);
    EXPECT_EQ(bed->contents("c/a.txt"), "");
    // The listing is in byte order, capitals before small letters, with a slash after folders. One
    // a.txt and no A.TXT shows that the create reused the host's entry instead of adding a second
    // one.
    EXPECT_EQ(bed->tree("c"), (std::vector<std::string>{"B.DAT", "Sub/", "Sub/NEW.BIN", "a.txt"}));
}

// In DOS a write of no bytes sets the file's length to the current position, so it must reach the
// host as a truncation and not be dropped as a write with nothing to do.
TEST_P(Files, WriteOfZeroBytesCutsTheFile) {
    dos_handle h;
    uint16_t done;
    ASSERT_EQ(files.open("A.TXT", DOS_OPEN_READWRITE, &h), 0);
    char buf[2];
    // This read is here to move the position to 2; the cut then keeps the first two bytes of
    // "hello", which gives "he".
    files.read(h, buf, 2, &done);
    ASSERT_EQ(files.write(h, buf, 0, &done), 0);
    files.close(h);
    EXPECT_EQ(bed->contents("c/a.txt"), "he");
}

TEST_P(Files, ErrorsAsDosReportsThem) {
    dos_handle h;
    // DOS tells a missing last name from a missing folder on the way: the first is "file not
    // found", the second "path not found". Programs branch on the difference, so the lookup has to
    // know which part failed.
    EXPECT_EQ(files.open("C:\\MISSING.TXT", DOS_OPEN_READ, &h), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.open("C:\\NODIR\\A.TXT", DOS_OPEN_READ, &h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.open("C:\\SUB", DOS_OPEN_READ, &h), DOSERR_ACCESS_DENIED);
    // Access modes 0, 1 and 2 are read, write and both; 3 is no mode, and it is refused although
    // the file exists.
    EXPECT_EQ(files.open("C:\\A.TXT", 3, &h), kt::DOSERR_INVALID_ACCESS);
    EXPECT_EQ(files.create("C:\\SUB", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.create("C:\\NODIR\\X", 0, &h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.remove("C:\\MISSING.TXT"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.remove("C:\\SUB"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("C:\\SUB"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("C:\\NODIR\\X"), DOSERR_PATH_NOT_FOUND);
    // A rename does not replace another file. The target B.DAT exists, so the call fails instead
    // of overwriting it.
    EXPECT_EQ(files.rename("C:\\A.TXT", "C:\\B.DAT"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.rename("C:\\MISSING", "C:\\OTHER"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.rename("C:\\A.TXT", "D:\\A.TXT"), DOSERR_NOT_SAME_DEVICE);
    uint16_t done;
    char buf[4];
    // Handle 19 is the last slot of a table of twenty and is in range but not open; -1 lies
    // outside the table. Both must give the same error, without an index out of bounds.
    EXPECT_EQ(files.read(19, buf, 4, &done), DOSERR_INVALID_HANDLE);
    EXPECT_EQ(files.write(-1, buf, 4, &done), DOSERR_INVALID_HANDLE);

    // Read-only files refuse writing and deleting.
    ASSERT_EQ(files.create("C:\\RO.TXT", DOS_ATTR_READONLY, &h), 0);
    files.close(h);
    // DOS decides from the attribute, even where the host would let root write.
    EXPECT_EQ(files.open("C:\\RO.TXT", DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open("C:\\RO.TXT", DOS_OPEN_READWRITE, &h), DOSERR_ACCESS_DENIED);
    // Creating over an existing file would empty it, so the read-only attribute has to stop this
    // call as well as the opens for writing.
    EXPECT_EQ(files.create("C:\\RO.TXT", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.remove("C:\\RO.TXT"), DOSERR_ACCESS_DENIED);
    EXPECT_TRUE(bed->exists("c/RO.TXT"));
}

// Only regular files are opened: a FIFO would block the open or a write, a
// device would swallow the data. Links are neither opened nor listed.
TEST_P(Files, OnlyRegularFilesAreOpened) {
    KT_SKIP_UNLESS(traits().fifos || traits().links, "neither FIFOs nor links");
    std::vector<const char*> paths;
    // The file system may support FIFOs and still fail to make this one; the path is then left out
    // of the loop and the links are tested alone.
    if (traits().fifos && bed->put_fifo("c/PIPE.DAT")) paths.push_back("C:\\PIPE.DAT");
    if (traits().links) {
        bed->put_link("c/LINK.TXT", "c/a.txt");
        bed->put_link("c/LINKDIR", "c/Sub");
        paths.push_back("C:\\LINK.TXT");
    }
    dos_handle h = -1;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // A create that followed the link would empty a.txt. The check at the end that a.txt still
        // holds "hello" catches that, even if the call had returned the right error.
        EXPECT_EQ(files.create(path, 0, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.open(path, DOS_OPEN_READ, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.open(path, DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
        EXPECT_EQ(files.remove(path), DOSERR_ACCESS_DENIED);
    }
    if (traits().links) {
        // A link is refused as a folder on the way too. If it were followed, NEW would appear
        // inside Sub, which the next check looks for on the host.
        EXPECT_EQ(files.mkdir("C:\\LINKDIR\\NEW"), DOSERR_ACCESS_DENIED);
    }
    EXPECT_FALSE(bed->exists("c/Sub/NEW"));
    EXPECT_EQ(find_all("C:\\*.*", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"A.TXT", "B.DAT", "SUB/"}));
    EXPECT_EQ(bed->contents("c/a.txt"), "hello");
}

TEST_P(Files, RenameDeleteMkdir) {
    EXPECT_EQ(files.mkdir("C:\\SUB\\deeper"), 0);
    EXPECT_EQ(files.rename("C:\\A.TXT", "C:\\SUB\\moved.txt"), 0);
    EXPECT_EQ(bed->tree("c/Sub"), (std::vector<std::string>{"DEEPER/", "MOVED.TXT"}));
    EXPECT_EQ(bed->contents("c/Sub/MOVED.TXT"), "hello");
    // The target differs from the source in case alone, so it is the file itself and not another
    // one in the way. The call succeeds, unlike a rename onto a different existing file, and the
    // upper-case name stays.
    EXPECT_EQ(files.rename("C:\\SUB\\MOVED.TXT", "C:\\SUB\\moved.txt"), 0);  // same entry
    EXPECT_EQ(bed->tree("c/Sub"), (std::vector<std::string>{"DEEPER/", "MOVED.TXT"}));
    EXPECT_EQ(files.remove("C:\\SUB\\MOVED.TXT"), 0);
    EXPECT_EQ(bed->tree("c/Sub"), std::vector<std::string>{"DEEPER/"});
}

TEST_P(Files, TheCdRomRefusesEveryWrite) {
    expect_cd_refuses_every_write(files, "D:\\KESTR_E1.CMP");
    dos_handle h;
    EXPECT_EQ(bed->tree("d"), std::vector<std::string>{"KESTR_E1.CMP"});
    EXPECT_EQ(bed->contents("d/KESTR_E1.CMP"), "archive");
    // Reading works.
    ASSERT_EQ(files.open("d:\\kestr_e1.cmp", DOS_OPEN_READ, &h), 0);
    EXPECT_EQ(files.close(h), 0);
    EXPECT_EQ(files.disk_free(3).free_clusters, 0);
}

// A CD-ROM's files are read ahead in large pieces: what the program reads,
// in any steps and after any move, is still the file's own bytes.
TEST_P(Files, ACdRomFileReadsAsItIsInAnyStepsAndAfterMoves) {
    std::string disc(200000, '\0');
    // Without the i / 251 term the bytes would repeat every 256, and data taken from a wrong
    // offset that is a multiple of 256 would still compare equal.
    for (size_t i = 0; i < disc.size(); ++i) disc[i] = static_cast<char>(i * 7 + i / 251);
    bed->put_file("d/BIG.CMP", disc);
    dos_handle h;
    ASSERT_EQ(files.open("D:\\BIG.CMP", DOS_OPEN_READ, &h), 0);
    struct Step {
        int whence;  // -1: a read of `n` bytes; else a move by `n`
        // The steps cross likely buffer edges and the end of the file. The first three reads end
        // at 10, 8202 and 68202, and the move back gives 63202. Later a read of 65535 at 135550
        // gets the 64450 bytes left; one byte asked for at 200000 gets 0. The last move goes from
        // 200000 back to 1.
        int32_t n;
    } steps[] = {{-1, 10}, {-1, 8192}, {-1, 60000}, {1, -5000}, {-1, 9000}, {0, 65530}, {-1, 20}, {1, 70000}, {-1, 65535}, {2, -100}, {-1, 8192}, {-1, 1}, {0, 199990}, {-1, 65535}, {1, -199999}, {-1, 3}};
    // 65535 is the largest count a 16-bit read can ask for, so one buffer serves every step.
    std::vector<char> buf(65535);
    // The expected position is tracked here, apart from the handle's own, so a read-ahead that
    // moves the host's position too far shows up as a wrong byte, count or seek result.
    int64_t at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << at << ", step " << s.whence << " " << s.n);
        if (s.whence < 0) {
            uint16_t done = 0;
            ASSERT_EQ(files.read(h, buf.data(), static_cast<uint16_t>(s.n), &done), 0);
            const int64_t want = std::min<int64_t>(s.n, static_cast<int64_t>(disc.size()) - at);
            ASSERT_EQ(done, want);
            EXPECT_EQ(std::string(buf.data(), done), disc.substr(static_cast<size_t>(at), done));
            at += done;
        } else {
            uint32_t pos = 0;
            ASSERT_EQ(files.seek(h, s.n, s.whence, &pos), 0);
            // The base depends on whence: 0 counts from the start, 1 from the current position and
            // 2 from the end. From the end, -100 gives 200000 - 100 = 199900.
            at = (s.whence == 0 ? 0 : s.whence == 1 ? at
                                                    : static_cast<int64_t>(disc.size())) +
                 s.n;
            EXPECT_EQ(pos, at);
        }
    }
    EXPECT_EQ(files.close(h), 0);
}

TEST_P(Files, HandlesRunOutAtTwenty) {
    std::vector<dos_handle> open;
    dos_handle h;
    uint16_t err;
    while ((err = files.open("C:\\A.TXT", DOS_OPEN_READ, &h)) == 0) open.push_back(h);
    EXPECT_EQ(err, DOSERR_TOO_MANY_OPEN);
    EXPECT_EQ(open.size(), 15u);  // 20 minus the five standard devices
    // Handles 0 to 4 belong to the standard devices, so the first file gets 5 and the last free
    // slot is 19.
    EXPECT_EQ(open.front(), 5);
    for (dos_handle x : open) files.close(x);
}

TEST_P(Files, FindFirstListsFilesAndDirectoriesOnRequest) {
    // Attribute 0 asks for plain files, so SUB is left out; the directory attribute adds folders
    // to the files and does not replace them. In these lists a slash marks a folder.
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

// A search must read the host's folder afresh. Files added, erased or moved by the host between
// two searches would otherwise be missed, or still be listed after they are gone.
TEST_P(Files, FindFirstSeesHostChangesMadeBetweenSearches) {
    ASSERT_EQ(find_all("C:\\*.*", 0), (std::vector<std::string>{"A.TXT", "B.DAT"}));
    bed->put_file("c/later.txt", "l");
    bed->erase("c/B.DAT");
    EXPECT_EQ(find_all("C:\\*.*", 0), (std::vector<std::string>{"A.TXT", "LATER.TXT"}));
    dos_handle h = -1;
    ASSERT_EQ(files.create("C:\\SUB\\made.txt", DOS_ATTR_NORMAL, &h), 0);
    files.close(h);
    EXPECT_EQ(find_all("C:\\SUB\\*.*", 0), (std::vector<std::string>{"MADE.TXT"}));
    // SUB was looked up a moment ago, so a remembered path would still lead to the moved folder.
    // The old name must now fail and the new one find the same file.
    bed->move("c/Sub", "c/Other");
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
        // Clusters grow in powers of two until the count fits, up to 64 sectors. For 100 MiB, 2
        // sectors would give 102400 clusters, too many for 16 bits, so 4 are used: 51200 in total,
        // and 40 MiB / 2048 = 20480 free. Beyond 64 sectors the counts are capped at 65524. The
        // row of zeros covers an empty answer, which must not lead to a division by zero.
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
        // A program multiplies these figures in 32 bits, perhaps signed. At the cap, 32768 * 65524
        // = 2147090432, just under 2147483648.
        EXPECT_LT(cluster * f.total_clusters, uint64_t{1} << 31);  // 32-bit products never wrap
    }
}

TEST_P(Files, FreeSpaceComesFromTheHostDiskAndTheLimit) {
    // This source stands in for the real disk, so the figures do not depend on the machine running
    // the test. Returning true says that the structure was filled.
    files.set_disk_space_source([](const std::string&, kt::HostDiskSpace& out) {
        out.total = 800ull << 30;
        out.available = 300ull << 30;
        return true;
    });
    kt::DiskFree f = files.disk_free(2);
    EXPECT_EQ(f.sectors_per_cluster, 64);
    EXPECT_EQ(f.free_clusters, 65524);
    EXPECT_EQ(f.total_clusters, 65524);
    // The limit lowers the free space and not the size of the disk: 100000 / 32768 is 3 whole
    // clusters, and the part left over is not reported.
    files.set_write_limit(2, 100000);
    EXPECT_EQ(files.disk_free(2).free_clusters, 3);             // 100000 bytes in 32 KiB clusters
    // 0xFFFF sectors per cluster is how DOS says that a drive is invalid, so a missing drive can
    // be told from a full one, which has 0 free clusters.
    EXPECT_EQ(files.disk_free(0).sectors_per_cluster, 0xFFFF);  // A: does not exist
    EXPECT_EQ(files.disk_free(9).sectors_per_cluster, 0xFFFF);
}

// Three full chunks take 98304 of the 100000 bytes, the fourth gets the remaining 1696 and the
// fifth gets 0. The calls still return success, so a program learns of the full disk by comparing
// the count with what it asked for.
TEST_P(Files, WriteLimitGivesShortWrites) {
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
    EXPECT_EQ(bed->contents("c/BIG.BIN")->size(), 100000u);
}

TEST_P(Files, FullHostDiskGivesShortWrite) {
    std::string why;
    // Some hosts cannot provide a small disk; the test is then skipped with the reason given in
    // why.
    std::optional<std::string> small = bed->small_disk(64 * 1024, why);
    if (!small) GTEST_SKIP() << GetParam()->name << ": " << why;
    ASSERT_TRUE(drives.map(4, bed->path(*small), false));
    dos_handle h;
    ASSERT_EQ(files.create("E:\\FILL.BIN", 0, &h), 0);
    std::vector<char> chunk(32768, 'x');
    uint32_t total = 0;
    // Starting at a full chunk lets the loop begin; it then runs until the first short write. Four
    // chunks are 131072 bytes, twice the disk, so a disk of this size has to run short before the
    // loop ends.
    uint16_t done = 32768;
    for (int i = 0; i < 4 && done == 32768; ++i) {
        ASSERT_EQ(files.write(h, chunk.data(), 32768, &done), 0);
        total += done;
    }
    files.close(h);
    EXPECT_LT(done, 32768);
    // The file system may keep some of the 64 KiB for itself, so the total has an upper bound and
    // no exact value. The host file's size must still equal the sum of the counts reported.
    EXPECT_LE(total, 65536u);
    EXPECT_EQ(bed->contents(*small + "/FILL.BIN")->size(), total);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Files, ::testing::ValuesIn(writable_host_fs_kinds()), kind_name);

// How the host's failures reach the program: every host call the DOS
// services make, failed once with a host error, gives the DOS error the
// service documents and leaves the rest working.
class FilesOnAFaultyHost : public ::testing::Test {
protected:
    void SetUp() override {
        mem->put_file("/c/a.txt", "hello");
        mem->put_folder("/c/Sub");
        ASSERT_TRUE(drives.map(2, "/c", false));
    }
    // The host comes first because the drives are built over it, and the files over the drives.
    // The test shares ownership of the host so that it can set faults and count calls while the
    // services use it.
    std::shared_ptr<MemHostFs> mem = std::make_shared<MemHostFs>();
    kt::DosDrives drives{mem};
    kt::DosFiles files{drives};
};

TEST_F(FilesOnAFaultyHost, HostErrorsAsDosErrors) {
    using kt::HostError;
    dos_handle h = -1;
    char buf[8];
    uint16_t done = 0;
    uint32_t at = 0;
    DosFindData found;
    // Opens the file before the fault is set, so that the fault hits the service under test and
    // not the open that prepares it.
    auto opened = [&] {
        EXPECT_EQ(files.open("C:\\A.TXT", DOS_OPEN_READWRITE, &h), 0);
        return h;
    };
    // Each row names the host call to fail, the host error it gives and the DOS error the service
    // must return. Most host errors become "access denied"; running out of host handles becomes
    // "too many open files", and a file gone since the lookup is "file not found". A full disk
    // during a write is a short count with result 0.
    struct Case {
        const char* what;
        FsCall call;
        HostError error;
        std::function<void()> before;  // runs before the fault is set
        std::function<uint16_t()> service;
        uint16_t dos_error;
    } cases[] = {
        {"create, out of handles", FsCall::CreateFile, HostError::TooMany, nullptr,
         [&] { return files.create("C:\\NEW.TXT", 0, &h); }, DOSERR_TOO_MANY_OPEN},
        {"create, disk full", FsCall::CreateFile, HostError::NoSpace, nullptr,
         [&] { return files.create("C:\\NEW.TXT", 0, &h); }, DOSERR_ACCESS_DENIED},
        {"open, refused", FsCall::OpenFile, HostError::Denied, nullptr,
         [&] { return files.open("C:\\A.TXT", DOS_OPEN_READ, &h); }, DOSERR_ACCESS_DENIED},
        {"open, gone since the lookup", FsCall::OpenFile, HostError::NotFound, nullptr,
         [&] { return files.open("C:\\A.TXT", DOS_OPEN_READ, &h); }, DOSERR_FILE_NOT_FOUND},
        {"a folder on the way", FsCall::OpenFolder, HostError::Denied, nullptr,
         [&] { return files.open("C:\\SUB\\X.TXT", DOS_OPEN_READ, &h); }, DOSERR_PATH_NOT_FOUND},
        {"read", FsCall::Read, HostError::Other, opened, [&] { return files.read(h, buf, 8, &done); },
         DOSERR_ACCESS_DENIED},
        {"write", FsCall::Write, HostError::Other, opened, [&] { return files.write(h, "x", 1, &done); },
         DOSERR_ACCESS_DENIED},
        {"write on a full disk: a short count, no error", FsCall::Write, HostError::NoSpace, opened,
         [&] { return files.write(h, "x", 1, &done); }, 0},
        {"zero-byte write", FsCall::Truncate, HostError::Other, opened, [&] { return files.write(h, "", 0, &done); },
         DOSERR_ACCESS_DENIED},
        {"seek", FsCall::Seek, HostError::Other, opened, [&] { return files.seek(h, 0, 2, &at); },
         DOSERR_ACCESS_DENIED},
        {"close", FsCall::Close, HostError::NoSpace, opened, [&] { return files.close(h); }, DOSERR_ACCESS_DENIED},
        {"delete, refused", FsCall::Remove, HostError::Denied, nullptr, [&] { return files.remove("C:\\A.TXT"); },
         DOSERR_ACCESS_DENIED},
        {"delete, gone since the lookup", FsCall::Remove, HostError::NotFound, nullptr,
         [&] { return files.remove("C:\\A.TXT"); }, DOSERR_FILE_NOT_FOUND},
        {"rename", FsCall::Rename, HostError::Denied, nullptr, [&] { return files.rename("C:\\A.TXT", "C:\\B.TXT"); },
         DOSERR_ACCESS_DENIED},
        {"make directory, made meanwhile", FsCall::MakeFolder, HostError::Exists, nullptr,
         [&] { return files.mkdir("C:\\NEW"); }, DOSERR_ACCESS_DENIED},
        {"find-first, folder unreadable", FsCall::Names, HostError::Other, nullptr,
         [&] { return files.find_first("C:\\*.*", 0, &found); }, DOSERR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset so that a row which opens nothing does not close a handle left over from the row
        // before.
        h = -1;
        if (c.before) c.before();
        mem->fail(c.call, 1, c.error);
        // Counted after the preparation and the arming of the fault. Exactly one more call then
        // proves that the service reached the failing host call and did not try it again.
        const unsigned before = mem->calls(c.call);
        EXPECT_EQ(c.service(), c.dos_error);
        EXPECT_EQ(mem->calls(c.call), before + 1);
        // Handles below 5 are the standard devices. After the close row h still holds its old
        // number; the slot is already free, so this second close gives an error that is ignored.
        if (h >= 5) files.close(h);
    }
    // Nothing failed for good: the file is as it was, and every service works.
    EXPECT_EQ(mem->contents("/c/a.txt"), "hello");
    // A failed create must not leave NEW.TXT behind, and the failed delete and rename must leave
    // a.txt under its own name.
    EXPECT_EQ(mem->tree("/c"), (std::vector<std::string>{"Sub/", "a.txt"}));
    ASSERT_EQ(files.create("C:\\NEW.TXT", 0, &h), 0);
    EXPECT_EQ(files.close(h), 0);
}

// The host's error is passed on once, but the slot and the host handle are released all the same.
// If the handle stayed open after a failure, each such close would use up one of the program's few
// slots.
TEST_F(FilesOnAFaultyHost, AFailedCloseStillFreesTheHandle) {
    dos_handle h = -1;
    ASSERT_EQ(files.open("C:\\A.TXT", DOS_OPEN_READ, &h), 0);
    mem->fail(FsCall::Close, 1, kt::HostError::NoSpace);
    EXPECT_EQ(files.close(h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.close(h), DOSERR_INVALID_HANDLE);
    EXPECT_EQ(mem->open_handles(), 1u);  // C:'s root only
}

TEST_F(FilesOnAFaultyHost, TheEndOfTheProgramClosesEveryHostHandle) {
    {
        // A second set of drives and files over the same host, in a scope of its own. The files
        // are declared after the drives and so are destroyed first, while the drives they refer to
        // still exist.
        kt::DosDrives more(mem);
        ASSERT_TRUE(more.map(2, "/c", false));
        ASSERT_TRUE(more.map(3, "/c/Sub", true));
        kt::DosFiles open_files(more);
        dos_handle h;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(open_files.open("C:\\A.TXT", DOS_OPEN_READ, &h), 0);
        ASSERT_EQ(open_files.create("C:\\SUB\\NEW.TXT", 0, &h), 0);
        // One root folder held by the fixture's C:, two by the new C: and D:, and four files.
        // Opening A.TXT three times takes three host handles, as they are not shared.
        EXPECT_EQ(mem->open_handles(), 1u + 2u + 4u);
    }
    // None of the four files was closed by the program; the destructors at the end of the scope
    // released them and the two roots.
    EXPECT_EQ(mem->open_handles(), 1u);  // only this fixture's C: is left
}

// Find-first stamps files with the host's local time in DOS's packed form,
// kept within the years DOS can hold.
TEST(FindFirstStamps, DosDateAndTime) {
    // The date packs the years since 1980, the month and the day; the time packs hours, minutes
    // and seconds halved. So 2021 is stored as 41, and 31 seconds as 15, which reads back as 30. A
    // time before 1980 becomes midnight on 1 January 1980, while a year past 2107 is held at 127
    // with its month, day and time kept.
    struct Case {
        int64_t mtime;
        uint16_t date, time;
    } cases[] = {
        {1623764731, 41 << 9 | 6 << 5 | 15, 13 << 11 | 45 << 5 | 31 / 2},  // 2021-06-15 13:45:31
        {315532799, 0 << 9 | 1 << 5 | 1, 0},                               // 1979: the first day DOS has
        {7263493568, 127 << 9 | 3 << 5 | 4, 5 << 11 | 6 << 5 | 8 / 2},     // 2200: DOS's last year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mtime);
        MemFsOptions o;
        // The host's clock is set before the file is put there, so the file is stamped with the
        // row's time.
        o.now = c.mtime;
        auto mem = std::make_shared<MemHostFs>(o);
        mem->put_file("/c/A.TXT", "a");
        kt::DosDrives drives(mem);
        ASSERT_TRUE(drives.map(2, "/c", false));
        kt::DosFiles files(drives);
        DosFindData f;
        ASSERT_EQ(files.find_first("C:\\A.TXT", 0, &f), 0);
        EXPECT_EQ(f.date, c.date);
        EXPECT_EQ(f.time, c.time);
    }
}

// No other source of disk figures is set here, so they come from the host file system: 100 MiB in
// clusters of 2048 bytes is 51200, with 40 MiB or 20480 of them free.
TEST(FreeSpace, FiguresComeFromTheHostFileSystem) {
    MemFsOptions o;
    o.total_bytes = 100u << 20;
    o.free_bytes = 40u << 20;
    auto mem = std::make_shared<MemHostFs>(o);
    mem->put_folder("/c");
    mem->put_folder("/d");
    kt::DosDrives drives(mem);
    ASSERT_TRUE(drives.map(2, "/c", false));
    ASSERT_TRUE(drives.map(3, "/d", true));
    kt::DosFiles files(drives);
    kt::DiskFree f = files.disk_free(2);
    EXPECT_EQ(f.sectors_per_cluster, 4);
    EXPECT_EQ(f.free_clusters, 20480);
    EXPECT_EQ(f.total_clusters, 51200);
    EXPECT_EQ(files.disk_free(3).free_clusters, 0);  // a CD-ROM
    // The failed query comes back as a disk with no clusters, so a program sees no room and not
    // figures left from the earlier call.
    mem->fail(FsCall::DiskSpace, 1, kt::HostError::Other);
    EXPECT_EQ(files.disk_free(2).total_clusters, 0);  // the host could not say
}

}  // namespace

// On a volume that gives long names short aliases (as a Windows volume
// does), the DOS rules still take a name only as itself: an alias reaches
// nothing, and find-first lists only the names DOS can take whole.
class FilesOnAnAliasingVolume : public ::testing::Test {
protected:
    void SetUp() override {
        mem->put_file("/c/GameData2024.bin", "long");
        mem->put_file("/c/LongFileName.txt", "long too");
        mem->put_file("/c/SHORT.TXT", "short");
        ASSERT_TRUE(drives.map(2, "/c", false));
    }
    // The options must be ready when the host is constructed, so they come from a static function
    // that the member initialiser can call.
    static MemFsOptions aliasing() {
        MemFsOptions o;
        o.short_aliases = true;
        return o;
    }
    std::shared_ptr<MemHostFs> mem = std::make_shared<MemHostFs>(aliasing());
    kt::DosDrives drives{mem};
    kt::DosFiles files{drives};
};

TEST_F(FilesOnAnAliasingVolume, AnAliasIsNotTheFile) {
    // Checks first that the volume really has this alias; without it the refusals below would pass
    // for any missing name.
    ASSERT_EQ(mem->alias("/c/GameData2024.bin"), "GAMEDA~1.BIN");
    kt::ResolvedPath r;
    // Resolving succeeds because the folder exists and the name is a valid DOS name, but the
    // result says that no such file is there.
    ASSERT_EQ(drives.resolve("C:\\GAMEDA~1.BIN", r), 0);
    EXPECT_FALSE(r.exists);
    dos_handle h = -1;
    EXPECT_EQ(files.open("C:\\GAMEDA~1.BIN", DOS_OPEN_READ, &h), DOSERR_FILE_NOT_FOUND);
    files.create("C:\\GAMEDA~1.BIN", 0, &h);  // refused or made apart: never the long-named file
    // The result of the create is left open, so h, still -1 after a refusal, tells whether there
    // is a handle to close.
    if (h != -1) files.close(h);
    EXPECT_EQ(mem->contents("/c/GameData2024.bin"), "long");
}

TEST_F(FilesOnAnAliasingVolume, FindFirstListsOnlyNamesDosCanTakeWhole) {
    // The two long names are left out entirely: they are neither cut to eight characters nor shown
    // under their aliases, since a program could not open them by either.
    EXPECT_EQ(find_all(files, "C:\\*.*", 0), std::vector<std::string>{"SHORT.TXT"});
}
