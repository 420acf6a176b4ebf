// A CD kept as an ISO 9660 image, read through the host file seam and as a
// CD-ROM drive: the seam's answers for a read-only medium, reads at every
// offset, Joliet and plain ISO 9660 names, sizes and times, the DOS rules
// over it, and damaged or cut images. The images are made here by xorriso,
// as the CD maker makes them.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/iso/cd_images.h"
#include "platform/iso/host_fs_iso.h"
#include "platform/startup/config.h"
#include "test_support.h"

using namespace kt_test;
using kt::HostError;

namespace {

constexpr int64_t FILE_TIME = 1262347384;  // 2010-01-01 12:03:04 UTC
// Thirty-two characters with spaces and small letters: far beyond 8.3, so it comes back unchanged
// only where the Joliet names are read.
const std::string LONG_NAME = "A Very Long Mixed Case Name.text";

// Bytes that differ at every offset of a few sectors.
std::string pattern(size_t size) {
    // i * 7 alone repeats every 256 bytes, which would make all sectors alike. The i / 251 term
    // moves the pattern on: offsets 0, 2048 and 4096 hold 0, 8 and 16, so a read served from the
    // wrong sector shows as wrong bytes.
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}
// 6244 bytes: three full sectors and a tail of 100, so the file's end falls inside a sector.
const std::string BIG = pattern(3 * 2048 + 100);

// Sets the access and modification times alike. A failed ASSERT here returns from this helper only
// and marks the test failed; the caller still goes on.
void set_time(const std::string& path, int64_t seconds) {
    struct timeval both[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimes(path.c_str(), both), 0) << path;
}

// `flags` are xorriso's mkisofs options; the CD maker's are the default.
void make_image(const std::string& folder, const std::string& iso,
                const std::string& flags = "-iso-level 1 -J -V KESTRANE") {
    // The paths stand in single quotes so that spaces in them reach xorriso whole. All output is
    // dropped, which leaves the exit status as the one sign of failure; a missing xorriso makes
    // the shell return non-zero and fails here as well.
    std::string command = "xorriso -as mkisofs " + flags + " -o '" + iso + "' '" + folder + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string image_bytes(const std::string& iso) { return read_file(iso); }

// Gives a folder's names in byte order, capitals before small letters, so "Sub Folder" comes
// before "empty.bin". A null list (the folder could not be read) comes out empty; a test that must
// tell the two apart looks at names() itself.
std::vector<std::string> sorted(const std::vector<std::string>* names) {
    if (!names) return {};
    std::vector<std::string> out = *names;
    std::sort(out.begin(), out.end());
    return out;
}

// The CD: files at the root, a folder with a long mixed-case name holding a
// longer one, an empty file and an empty folder.
class IsoImage : public ::testing::Test {
protected:
    // The order matters: writing a file resets its time, so the times are set after the last
    // write, and the image is made last because it records the times the files have at that
    // moment. The long-named file is set an hour later than the others, so a time taken from the
    // wrong record is noticed.
    void SetUp() override {
        write_file(dir / "src/README.TXT", "read me\r\n");
        write_file(dir / "src/Big.Data", BIG);
        write_file(dir / "src/empty.bin", "");
        write_file(dir / ("src/Sub Folder/" + LONG_NAME), "long");
        fs::create_directories(dir / "src/Sub Folder/Deep");
        for (const char* p : {"src/README.TXT", "src/Big.Data", "src/empty.bin"}) set_time(dir / p, FILE_TIME);
        set_time(dir / ("src/Sub Folder/" + LONG_NAME), FILE_TIME + 3600);
        make_image(dir / "src", iso);
    }
    // Gives null when the file cannot be opened as an image. Each call reads through a new host
    // file system of its own, so images opened in one test share no handles.
    std::shared_ptr<kt::iso::IsoFs> open_image(const std::string& path) {
        return kt::iso::IsoFs::open(path, kt::make_host_fs());
    }
    TempDir dir;
    // Built from dir, so it must be declared after it. The image lies beside src, not in it, and
    // is therefore never packed into itself.
    const std::string iso = dir / "cd.iso";
};

// The seam's contract for a read-only medium.
TEST_F(IsoImage, RootsEntriesAndIdentity) {
    auto image = open_image(iso);
    ASSERT_TRUE(image);
    // The image reports its resolved path, so the expected one is resolved too; the temporary
    // folder may itself be reached through a link.
    const std::string mount = fs::canonical(iso).string();
    EXPECT_EQ(image->mount_path(), mount);

    // Preset so that the check after the failed opens can show that they left the handle alone.
    kt::HostHandle root, folder, other = kt::NO_HOST_HANDLE;
    std::string root_path, again;
    ASSERT_EQ(image->open_root(iso, root, root_path), HostError::None);
    EXPECT_EQ(root_path, mount);
    EXPECT_EQ(sorted(image->names(root)), (std::vector<std::string>{"Big.Data", "README.TXT", "Sub Folder", "empty.bin"}));
    // Walks into Sub Folder, stays there for ".", enters Deep, and climbs twice, which ends at the
    // image's own path.
    ASSERT_TRUE(image->canonical(mount + "/Sub Folder/./Deep/../..", again));
    EXPECT_EQ(again, mount);
    EXPECT_FALSE(image->canonical(mount + "/missing", again));
    // Each step has to be a folder. Working on the text alone would cancel "README.TXT/.." and
    // wrongly give the mount path.
    EXPECT_FALSE(image->canonical(mount + "/README.TXT/..", again));
    EXPECT_FALSE(image->canonical(mount + "x", again));  // not below the image
    EXPECT_EQ(image->open_root(mount + "/README.TXT", other, again), HostError::NotFolder);
    EXPECT_EQ(image->open_root(mount + "/nowhere", other, again), HostError::NotFound);
    EXPECT_EQ(other, kt::NO_HOST_HANDLE);

    kt::HostEntry e, own;
    EXPECT_EQ(image->stat(root, "readme.txt", e), HostError::NotFound);  // exact names: DOS finds the case
    EXPECT_EQ(image->open_folder(root, "README.TXT", folder), HostError::NotFolder);
    EXPECT_EQ(image->open_folder(root, "nowhere", folder), HostError::NotFound);
    ASSERT_EQ(image->stat(root, "Sub Folder", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::Folder);
    ASSERT_EQ(image->open_folder(root, "Sub Folder", folder), HostError::None);
    ASSERT_EQ(image->stat(folder, own), HostError::None);
    // The identity must be the same whether the folder is reached by its name in the parent or
    // through its own handle.
    EXPECT_EQ(own.object, e.object);
    EXPECT_EQ(own.volume, e.volume);
    EXPECT_EQ(sorted(image->names(folder)), (std::vector<std::string>{LONG_NAME, "Deep"}));
    EXPECT_TRUE(image->known_absent(folder, "MISSING.TXT"));
    // Unlike stat, known_absent disregards case: it may say yes only when the name is there in no
    // spelling at all. Otherwise a caller could skip the search that finds the name in another
    // case.
    EXPECT_FALSE(image->known_absent(folder, "a very long mixed case name.TEXT"));

    kt::HostEntry readme, empty;
    ASSERT_EQ(image->stat(root, "README.TXT", readme), HostError::None);
    ASSERT_EQ(image->stat(root, "empty.bin", empty), HostError::None);
    // The empty file is the telling one here: it has no data whose place in the image could set it
    // apart.
    EXPECT_NE(readme.object, empty.object);
    EXPECT_TRUE(readme.read_only);
    kt::HostDiskSpace space;
    ASSERT_TRUE(image->disk_space(root_path, space));
    EXPECT_EQ(space.available, 0u);
    // The size of the medium is counted in whole 2048-byte sectors.
    EXPECT_EQ(space.total % 2048, 0u);
    EXPECT_GE(space.total, BIG.size());
    EXPECT_EQ(image->close(folder), HostError::None);
    // A handle is good for one close. Nothing was opened in between, so its value cannot have been
    // given out again.
    EXPECT_EQ(image->close(folder), HostError::Other);
    EXPECT_EQ(image->close(root), HostError::None);
}

// The handle h is passed to each refused open and create and must still be unset after them.
// Creating README.TXT answers Denied and not Exists: that the medium is read-only counts before
// whether the name is taken.
TEST_F(IsoImage, EveryChangeIsDenied) {
    auto image = open_image(iso);
    ASSERT_TRUE(image);
    kt::HostHandle root, h = kt::NO_HOST_HANDLE;
    std::string root_path;
    ASSERT_EQ(image->open_root(iso, root, root_path), HostError::None);
    EXPECT_EQ(image->create_file(root, "NEW.TXT", false, h), HostError::Denied);
    EXPECT_EQ(image->create_file(root, "README.TXT", false, h), HostError::Denied);
    EXPECT_EQ(image->open_file(root, "README.TXT", kt::HostAccess::Write, h), HostError::Denied);
    EXPECT_EQ(image->open_file(root, "README.TXT", kt::HostAccess::ReadWrite, h), HostError::Denied);
    EXPECT_EQ(image->open_file(root, "Sub Folder", kt::HostAccess::Read, h), HostError::NotRegular);
    EXPECT_EQ(image->open_file(root, "nowhere", kt::HostAccess::Read, h), HostError::NotFound);
    EXPECT_EQ(h, kt::NO_HOST_HANDLE);
    EXPECT_EQ(image->make_folder(root, "NEW"), HostError::Denied);
    EXPECT_EQ(image->remove(root, "README.TXT"), HostError::Denied);
    EXPECT_EQ(image->rename(root, "README.TXT", root, "MOVED.TXT"), HostError::Denied);

    ASSERT_EQ(image->open_file(root, "README.TXT", kt::HostAccess::Read, h), HostError::None);
    // Starts at 1 so that the check below proves the refused write set it to 0.
    size_t done = 1;
    EXPECT_EQ(image->write(h, "x", 1, done), HostError::Denied);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(image->truncate_here(h), HostError::Denied);
    char buf[16];
    // Asks for 16 bytes of a 9-byte file: a read that meets the end is a success with fewer bytes.
    // It also shows that the refused write and truncate did not move the position.
    ASSERT_EQ(image->read(h, buf, sizeof buf, done), HostError::None);
    EXPECT_EQ(std::string(buf, done), "read me\r\n");
    image->close(h);
    image->close(root);
    EXPECT_EQ(read_file(dir / "src/README.TXT"), "read me\r\n");
}

// Every read is cut from whole sectors: starts and ends on each side of a
// sector's edge, and past the end of the file.
TEST_F(IsoImage, ReadsAtEveryOffsetAcrossSectors) {
    auto image = open_image(iso);
    ASSERT_TRUE(image);
    kt::HostHandle root, f;
    std::string root_path;
    ASSERT_EQ(image->open_root(iso, root, root_path), HostError::None);
    ASSERT_EQ(image->open_file(root, "Big.Data", kt::HostAccess::Read, f), HostError::None);
    const size_t size = BIG.size();
    // The edges of the three full sectors with their neighbours, then the last byte (6243), the
    // end itself (6244) and a place well beyond it (11244).
    const size_t offsets[] = {0, 1, 2047, 2048, 2049, 4095, 4096, 6143, 6144, size - 1, size, size + 5000};
    // 65535 is the most that a DOS read, with its 16-bit count, can ask for.
    const size_t counts[] = {1, 100, 2047, 2048, 2049, 4096, 5000, 65535};
    std::vector<char> buf(65535);
    for (size_t at : offsets)
        for (size_t count : counts) {
            SCOPED_TRACE(testing::Message() << "at " << at << ", " << count << " bytes");
            uint64_t position = 0;
            // The third argument is where the offset counts from: 0 the start, 1 the current
            // position, 2 the end. Seeking past the end is allowed and gives the position asked
            // for.
            ASSERT_EQ(image->seek(f, static_cast<int64_t>(at), 0, position), HostError::None);
            EXPECT_EQ(position, at);
            size_t done = 0;
            ASSERT_EQ(image->read(f, buf.data(), count, done), HostError::None);
            // substr cuts the count at the end of the file: from 6143, a read of 2049 bytes gives
            // 101. The test on at is needed because substr throws for a start beyond the size;
            // from there on the read succeeds with no bytes.
            const std::string want = at < size ? BIG.substr(at, count) : "";
            EXPECT_EQ(std::string(buf.data(), done), want);
            // A seek by 0 from the current position only reports it. The position must have moved
            // by the bytes delivered, not by the bytes asked for.
            ASSERT_EQ(image->seek(f, 0, 1, position), HostError::None);
            EXPECT_EQ(position, at + done);
        }
    // Reading on from where the last read ended, in odd steps, gives the file.
    uint64_t position = 0;
    ASSERT_EQ(image->seek(f, 0, 0, position), HostError::None);
    std::string whole;
    // done starts at 1 only to enter the loop; a read of 0 bytes ends it. Steps of 777 drift
    // across the sector edges: eight full reads make 6216 bytes, the ninth gives the last 28.
    for (size_t done = 1; done > 0;) {
        ASSERT_EQ(image->read(f, buf.data(), 777, done), HostError::None);
        whole.append(buf.data(), done);
    }
    EXPECT_EQ(whole, BIG);
    ASSERT_EQ(image->seek(f, -100, 2, position), HostError::None);
    EXPECT_EQ(position, size - 100);
    // A position before the start of the file is refused.
    EXPECT_NE(image->seek(f, -1, 0, position), HostError::None);
    image->close(f);
    image->close(root);
}

// Each file is looked at twice, by name in its folder and through an open handle, and both must
// agree on size and identity. The empty file is opened as well, though it has no data.
TEST_F(IsoImage, SizesAndTimes) {
    auto image = open_image(iso);
    ASSERT_TRUE(image);
    kt::HostHandle root, folder;
    std::string root_path;
    ASSERT_EQ(image->open_root(iso, root, root_path), HostError::None);
    ASSERT_EQ(image->open_folder(root, "Sub Folder", folder), HostError::None);
    const struct {
        kt::HostHandle dir;
        std::string name;
        uint64_t size;
        int64_t mtime;
    } files[] = {
        {root, "README.TXT", 9, FILE_TIME},
        {root, "Big.Data", BIG.size(), FILE_TIME},
        {root, "empty.bin", 0, FILE_TIME},
        {folder, LONG_NAME, 4, FILE_TIME + 3600},
    };
    for (const auto& want : files) {
        SCOPED_TRACE(want.name);
        kt::HostEntry e;
        ASSERT_EQ(image->stat(want.dir, want.name, e), HostError::None);
        EXPECT_EQ(e.kind, kt::EntryKind::File);
        EXPECT_EQ(e.size, want.size);
        // The image holds a local time and its offset from UTC, so this equality holds in any time
        // zone only if the reader applies the offset.
        EXPECT_EQ(e.mtime, want.mtime);
        kt::HostHandle f;
        ASSERT_EQ(image->open_file(want.dir, want.name, kt::HostAccess::Read, f), HostError::None);
        kt::HostEntry own;
        ASSERT_EQ(image->stat(f, own), HostError::None);
        EXPECT_EQ(own.size, want.size);
        EXPECT_EQ(own.object, e.object);
        image->close(f);
    }
    image->close(folder);
    image->close(root);
}

// Without Joliet the names are the ISO 9660 ones, without their ";1".
TEST_F(IsoImage, PlainIso9660Names) {
    write_file(dir / "plain/README.TXT", "plain");
    // ISO 9660 keeps the dot even where a file has no extension, so that dot has to go together
    // with the version for the bare name to come back.
    write_file(dir / "plain/DATA/NOEXT", "x");
    // These flags replace the default ones, -J among them, so the image has no Joliet names to
    // prefer.
    make_image(dir / "plain", dir / "plain.iso", "-iso-level 1");
    auto image = open_image(dir / "plain.iso");
    ASSERT_TRUE(image);
    kt::HostHandle root, data;
    std::string root_path;
    ASSERT_EQ(image->open_root(dir / "plain.iso", root, root_path), HostError::None);
    EXPECT_EQ(sorted(image->names(root)), (std::vector<std::string>{"DATA", "README.TXT"}));
    ASSERT_EQ(image->open_folder(root, "DATA", data), HostError::None);
    EXPECT_EQ(sorted(image->names(data)), (std::vector<std::string>{"NOEXT"}));
    image->close(data);
    image->close(root);
}

// What the reader checks before the library reads a folder holds for the
// images xorriso makes in each of its ways: folders over several sectors,
// Rock Ridge entries with continuations, long Joliet names.
TEST_F(IsoImage, ImagesOfEveryKindList) {
    write_file(dir / "many/README.TXT", "hello");
    // 124 characters, more than Joliet holds, so the name comes out differently from one set of
    // flags to the next. That is why the entries are counted below and this name is not compared.
    write_file(dir / ("many/" + std::string(120, 'L') + ".txt"), "long");
    write_file(dir / "many/Sub Dir/INNER.TXT", "inner");
    // Sixty records of more than 40 bytes each do not fit in one 2048-byte sector. The names are
    // capitals within 8.3, so they read the same under every set of flags.
    for (int i = 0; i < 60; ++i) write_file(dir / ("many/FILE_" + std::to_string(i) + ".DAT"), std::to_string(i));
    for (const char* flags : {"-iso-level 1 -J", "-R -J", "-R", "-iso-level 3 -R -J -joliet-long", "-iso-level 1"}) {
        SCOPED_TRACE(flags);
        const std::string made = dir / "many.iso";
        make_image(dir / "many", made, flags);
        // Local to the loop, so the image is let go before the next round writes a new one to the
        // same path.
        auto image = open_image(made);
        ASSERT_TRUE(image);
        kt::HostHandle root, f;
        std::string root_path;
        ASSERT_EQ(image->open_root(made, root, root_path), HostError::None);
        ASSERT_NE(image->names(root), nullptr);
        // README.TXT, the long name, Sub Dir and the sixty numbered files. A name lost or listed
        // twice where the folder crosses a sector would change the count.
        EXPECT_EQ(image->names(root)->size(), 63u);
        for (const std::string& name : *image->names(root)) {
            kt::HostHandle folder;
            // The folder's spelling depends on the flags (plain ISO 9660 has no small letters or
            // spaces), so it is found by trying every name; files refuse to open as folders and
            // are passed over.
            if (image->open_folder(root, name, folder) != HostError::None) continue;
            EXPECT_EQ(sorted(image->names(folder)), (std::vector<std::string>{"INNER.TXT"})) << name;
            image->close(folder);
        }
        for (int i = 0; i < 60; ++i) {
            const std::string name = "FILE_" + std::to_string(i) + ".DAT";
            ASSERT_EQ(image->open_file(root, name, kt::HostAccess::Read, f), HostError::None) << name;
            char buf[8];
            size_t done = 0;
            ASSERT_EQ(image->read(f, buf, sizeof buf, done), HostError::None);
            EXPECT_EQ(std::string(buf, done), std::to_string(i));
            image->close(f);
        }
        image->close(root);
    }
}

// The image as the CD-ROM drive D: of the virtual PC, beside a hard disk C:.
class IsoDrive : public IsoImage {
protected:
    // The base comes first because it makes the image mapped here. Drives count from A: as 0, so 2
    // is C: and 3 is D:; the last argument says whether the drive is a CD-ROM.
    void SetUp() override {
        IsoImage::SetUp();
        fs::create_directories(dir / "c");
        ASSERT_TRUE(drives.map(2, dir / "c", false));
        ASSERT_TRUE(drives.map(3, iso, true));
        drives.select(2);
    }
    std::vector<std::string> find_all(const char* pattern, uint16_t attributes) {
        // The qualification is needed: this member hides the function of the same name.
        return kt_test::find_all(files, pattern, attributes);
    }
    // Reads a whole file through the DOS calls. Failures come back as marker text, so a caller's
    // comparison shows them and an empty file ("") differs from one that would not open. The
    // 1000-byte buffer makes the reads straddle sector edges.
    std::string dos_read(const char* path) {
        dos_handle h;
        if (files.open(path, DOS_OPEN_READ, &h) != 0) return "<no open>";
        std::string out;
        char buf[1000];
        uint16_t done = 1;
        while (done > 0) {
            if (files.read(h, buf, sizeof buf, &done) != 0) out += "<read error>";
            out.append(buf, done);
        }
        files.close(h);
        return out;
    }
    // Declared before files, which works on it: it is built first and destroyed last. Drives
    // mapped later, in SetUp, are seen by files all the same.
    kt::DosDrives drives;
    kt::DosFiles files{drives};
};

TEST_F(IsoDrive, LookupsInAnyCaseAndFindFirst) {
    EXPECT_EQ(drives.drive(3)->root, fs::canonical(iso).string());
    EXPECT_EQ(dos_read("D:\\readme.txt"), "read me\r\n");
    EXPECT_EQ(dos_read("d:\\BIG.DATA"), BIG);
    EXPECT_EQ(dos_read("D:\\sub folder\\a very long mixed case name.TEXT"), "long");
    EXPECT_EQ(dos_read("D:\\SUB FOLDER\\DEEP\\..\\..\\Empty.Bin"), "");
    dos_handle h;
    // DOS tells the cases apart: a missing last name is a missing file, a missing folder on the
    // way is a missing path, and a folder opened as a file is denied access.
    EXPECT_EQ(files.open("D:\\MISSING.TXT", DOS_OPEN_READ, &h), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(files.open("D:\\NOWHERE\\A.TXT", DOS_OPEN_READ, &h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(files.open("D:\\SUB FOLDER", DOS_OPEN_READ, &h), DOSERR_ACCESS_DENIED);

    EXPECT_EQ(find_all("D:\\*.*", DOS_ATTR_DIRECTORY),
              (std::vector<std::string>{"BIG.DATA", "EMPTY.BIN", "README.TXT", "SUB FOLDER/"}));
    EXPECT_EQ(find_all("D:\\*.TXT", 0), (std::vector<std::string>{"README.TXT"}));
    DosFindData f;
    ASSERT_EQ(files.find_first("D:\\README.TXT", 0, &f), 0);
    EXPECT_EQ(f.size, 9u);
    EXPECT_TRUE(f.attributes & DOS_ATTR_READONLY);
    // DOS stamps are local time, so the expected value goes through the same conversion. For a
    // host on UTC the date is 30 << 9 | 1 << 5 | 1 = 15393 and the time 12 << 11 | 3 << 5 | 2 =
    // 24674, as seconds are kept in steps of two.
    kt::HostTime t = drives.fs().local_time(FILE_TIME);
    EXPECT_EQ(f.date, (t.year - 1980) << 9 | t.month << 5 | t.day);
    EXPECT_EQ(f.time, t.hour << 11 | t.minute << 5 | t.second / 2);
    // Changes the current folder of D: while C: stays selected, which is why getcwd is asked for
    // drive 3. The answer is in capitals, without drive letter or leading backslash.
    EXPECT_EQ(drives.chdir("D:\\Sub Folder\\deep"), 0);
    std::string cwd;
    ASSERT_EQ(drives.getcwd(3, cwd), 0);
    EXPECT_EQ(cwd, "SUB FOLDER\\DEEP");
}

TEST_F(IsoDrive, RefusesEveryWriteAndHasNoFreeSpace) {
    expect_cd_refuses_every_write(files, "D:\\README.TXT");
    // Nothing moves between the image and the hard disk either.
    EXPECT_EQ(files.rename("D:\\README.TXT", "C:\\README.TXT"), DOSERR_NOT_SAME_DEVICE);
    kt::DiskFree free = files.disk_free(3);
    EXPECT_EQ(free.free_clusters, 0);
    // The drive has a size though nothing on it is free: a full disk, not a missing one.
    EXPECT_GT(free.total_clusters, 0);
    EXPECT_EQ(dos_read("D:\\README.TXT"), "read me\r\n");

    // The hard disk beside it works as ever, with files of both open at once.
    dos_handle on_cd, on_disk;
    uint16_t done;
    ASSERT_EQ(files.open("D:\\BIG.DATA", DOS_OPEN_READ, &on_cd), 0);
    ASSERT_EQ(files.create("C:\\COPY.BIN", 0, &on_disk), 0);
    char buf[4096];
    // The passes copy 4096, 2148 and then 0 bytes. In DOS a write of 0 bytes sets the file's
    // length to the current position, which here is its end, so the copy stays whole.
    do {
        ASSERT_EQ(files.read(on_cd, buf, sizeof buf, &done), 0);
        uint16_t put;
        ASSERT_EQ(files.write(on_disk, buf, done, &put), 0);
    } while (done > 0);
    // Both are closed before the copy is read back from outside the DOS layer.
    files.close(on_cd);
    files.close(on_disk);
    EXPECT_EQ(read_file(dir / "c/COPY.BIN"), BIG);
}

// Only a CD-ROM reads an image; the same image twice is one mount.
TEST_F(IsoDrive, WhatMapsAnImage) {
    EXPECT_FALSE(drives.map(4, iso, false));  // a hard disk over an image
    // A refused mapping must leave the drive letter unused.
    EXPECT_FALSE(drives.mapped(4));
    ASSERT_TRUE(drives.map(5, iso, true));
    EXPECT_EQ(drives.drive(5)->root, drives.drive(3)->root);
    EXPECT_EQ(dos_read("F:\\README.TXT"), "read me\r\n");
    write_file(dir / "notes.txt", "not an image");
    EXPECT_FALSE(drives.map(6, dir / "notes.txt", true));
    EXPECT_FALSE(drives.map(6, dir / "missing.iso", true));

    // The default DosDrives, used elsewhere here, can mount images; this one is handed the plain
    // host file system, to which the image is just a file and no folder.
    kt::DosDrives folders_only(kt::make_host_fs());  // a file system that mounts nothing
    EXPECT_FALSE(folders_only.map(3, iso, true));

    // The / binds tighter than the +, so each path is joined before it goes into the text.
    const std::string map = "C=" + dir / "c" + ";D=cd:" + dir / "notes.txt";
    kt::DosDrives parsed;
    try {
        kt::parse_drive_map(map, parsed);
        // Reached only if nothing was thrown. The message has to name the drive, so that the
        // faulty entry can be found in a longer map.
        ADD_FAILURE() << "a text file was taken for a CD";
    } catch (const kt::ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("(drive D:) is neither an existing folder nor an ISO 9660 image"),
                  std::string::npos)
            << e.what();
    }
    kt::DosDrives from_map;
    kt::parse_drive_map("C=" + dir / "c" + ";D=cd:" + iso, from_map);
    EXPECT_EQ(from_map.drive(3)->root, fs::canonical(iso).string());
}

// Damaged images: where the image cannot give what its directory records
// promise, the answer is the host's for a damaged disk (missing names, a
// short read and then an error), never a crash.
class DamagedImage : public IsoImage {
protected:
    // Writes the bytes as a file of that name and gives its path, ready to be opened; a second
    // call with the same name replaces the first file.
    std::string damaged(const std::string& name, const std::string& bytes) {
        write_file(dir / name, bytes);
        return dir / name;
    }
    // Where the file's data starts in the image.
    size_t big_at() {
        // A file's data lies unbroken in the image, so its first 64 bytes are enough to find it.
        // EXPECT is used because ASSERT cannot return from a function that gives a value.
        std::string all = image_bytes(iso);
        size_t at = all.find(BIG.substr(0, 64));
        EXPECT_NE(at, std::string::npos);
        return at;
    }
};

TEST_F(DamagedImage, NoImageAtAll) {
    const std::string all = image_bytes(iso);
    // In turn: an empty file, a short text, exactly the 16 sectors that come before the first
    // volume descriptor, a real image cut 100 bytes into that descriptor, and a file of full size
    // with no descriptor in it.
    for (const std::string& bytes : {std::string(), std::string("not an image"), std::string(32768, '\0'),
                                     all.substr(0, 16 * 2048 + 100), std::string(all.size(), '\xff')}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(open_image(damaged("bad.iso", bytes)));
        kt::DosDrives drives;
        EXPECT_FALSE(drives.map(3, dir / "bad.iso", true));
    }
}

TEST_F(DamagedImage, CutWithinAFileGivesAShortReadThenAnError) {
    const size_t at = big_at();
    // Keeps everything up to the file's data, then its first sector and 100 bytes of the second.
    // The directory still promises 6244 bytes where 2148 are left.
    const std::string cut = damaged("cut.iso", image_bytes(iso).substr(0, at + 2048 + 100));
    auto image = open_image(cut);
    ASSERT_TRUE(image);
    kt::HostHandle root, f;
    std::string root_path;
    ASSERT_EQ(image->open_root(cut, root, root_path), HostError::None);
    ASSERT_EQ(image->open_file(root, "Big.Data", kt::HostAccess::Read, f), HostError::None);
    std::vector<char> buf(BIG.size());
    size_t done = 0;
    // The call reports the error and may still have delivered the start of the file. How much is
    // left open, as a reader of whole sectors may stop at 2048, but what did arrive must be right.
    EXPECT_EQ(image->read(f, buf.data(), buf.size(), done), HostError::Other);
    EXPECT_LE(done, 2048u + 100u);
    EXPECT_EQ(std::string(buf.data(), done), BIG.substr(0, done));
    image->close(f);
    image->close(root);

    kt::DosDrives drives;
    kt::DosFiles files{drives};
    ASSERT_TRUE(drives.map(3, cut, true));
    dos_handle h;
    ASSERT_EQ(files.open("D:\\BIG.DATA", DOS_OPEN_READ, &h), 0);
    uint16_t got = 0;
    char small[4096];
    // Kept outside the loop because it decides the test: the loop also stops at a normal end of
    // file with err at 0, and then the cut file would pass for a complete one.
    uint16_t err = 0;
    size_t total = 0;
    while ((err = files.read(h, small, sizeof small, &got)) == 0 && got > 0) total += got;
    EXPECT_EQ(err, DOSERR_ACCESS_DENIED);  // the installer's read error
    EXPECT_LT(total, BIG.size());
    files.close(h);
}

TEST_F(DamagedImage, GarbageDirectoriesListNothing) {
    std::string all = image_bytes(iso);
    // Every sector after the volume descriptors that holds no file data:
    // the path tables and the directories of both trees.
    const size_t data = big_at() / 2048;
    // Sectors 16 to 18 hold the two volume descriptors and their terminator, so 19 is the first
    // one after them. Read as a directory record, the filler claims 165 bytes in all and a name of
    // 165, which cannot fit.
    for (size_t sector = 19; sector < data; ++sector) std::fill_n(all.begin() + sector * 2048, 2048, '\xA5');
    const std::string bad = damaged("garbage.iso", all);
    auto image = open_image(bad);
    ASSERT_TRUE(image);  // its volume descriptors are whole
    kt::HostHandle root, h;
    std::string root_path;
    // Opening the root succeeds, as it does not depend on the folder's records; the damage shows
    // when they are read.
    ASSERT_EQ(image->open_root(bad, root, root_path), HostError::None);
    // Null, not an empty list: the folder could not be read, which is not the same as holding
    // nothing.
    EXPECT_EQ(image->names(root), nullptr);
    // Without a list nothing can be known to be absent, so the answer has to be no, even though
    // the lookups below find nothing.
    EXPECT_FALSE(image->known_absent(root, "README.TXT"));
    kt::HostEntry e;
    EXPECT_EQ(image->stat(root, "README.TXT", e), HostError::NotFound);
    EXPECT_EQ(image->open_file(root, "README.TXT", kt::HostAccess::Read, h), HostError::NotFound);
    image->close(root);

    kt::DosDrives drives;
    kt::DosFiles files{drives};
    ASSERT_TRUE(drives.map(3, bad, true));
    dos_handle handle;
    EXPECT_EQ(files.open("D:\\README.TXT", DOS_OPEN_READ, &handle), DOSERR_FILE_NOT_FOUND);
    DosFindData f;
    EXPECT_EQ(files.find_first("D:\\*.*", DOS_ATTR_DIRECTORY, &f), DOSERR_PATH_NOT_FOUND);  // as an unreadable folder
}

}  // namespace
