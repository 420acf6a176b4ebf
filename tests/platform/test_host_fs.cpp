// The contract of host_fs.h on real temporary folders: what every host's
// file system must answer, whatever the host. Host differences that cannot
// be helped skip with a reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_fs.h"
#include "test_support.h"

using namespace kt_test;
using kt::HostError;

namespace {

class HostFsContract : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "root/file.txt", "hello");
        fs::create_directories(dir / "root/Folder/Inner");
        fs::create_directories(dir / "outside");
        ASSERT_EQ(host->open_root(dir / "root", root, root_path), HostError::None);
    }
    void TearDown() override { host->close(root); }
    std::vector<std::string> sorted_names(kt::HostHandle folder) {
        const std::vector<std::string>* names = host->names(folder);
        if (!names) return {};
        std::vector<std::string> out = *names;
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir;
    std::shared_ptr<kt::HostFs> host = kt::make_host_fs();
    kt::HostHandle root = kt::NO_HOST_HANDLE;
    std::string root_path;
};

TEST_F(HostFsContract, EntriesFoldersAndNames) {
    EXPECT_EQ(root_path, fs::canonical(dir / "root").string());
    kt::HostEntry e;
    ASSERT_EQ(host->stat(root, "file.txt", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::File);
    EXPECT_EQ(e.size, 5u);
    EXPECT_FALSE(e.read_only);
    ASSERT_EQ(host->stat(root, "Folder", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::Folder);
    EXPECT_EQ(host->stat(root, "missing", e), HostError::NotFound);
    EXPECT_EQ(sorted_names(root), (std::vector<std::string>{"Folder", "file.txt"}));

    kt::HostHandle folder, again;
    ASSERT_EQ(host->open_folder(root, "Folder", folder), HostError::None);
    EXPECT_EQ(sorted_names(folder), (std::vector<std::string>{"Inner"}));
    kt::HostEntry own, listed;
    ASSERT_EQ(host->stat(folder, own), HostError::None);
    ASSERT_EQ(host->stat(root, "Folder", listed), HostError::None);
    EXPECT_EQ(own.object, listed.object);  // the same identity either way
    EXPECT_EQ(own.volume, listed.volume);
    EXPECT_EQ(host->open_folder(root, "file.txt", again), HostError::NotFolder);
    EXPECT_EQ(host->open_folder(root, "missing", again), HostError::NotFound);
    // A folder handle stays good while its folder is renamed.
    fs::rename(dir / "root/Folder", dir / "root/Renamed");
    EXPECT_EQ(sorted_names(folder), (std::vector<std::string>{"Inner"}));
    host->close(folder);
}

TEST_F(HostFsContract, LinksAreNeverFollowed) {
    fs::create_directory_symlink(dir / "outside", dir / "root/dirlink");
    fs::create_symlink(dir / "root/file.txt", dir / "root/filelink");
    fs::create_symlink(dir / "nowhere", dir / "root/dangling");
    kt::HostEntry e;
    kt::HostHandle h;
    for (const char* name : {"dirlink", "filelink", "dangling"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(host->stat(root, name, e), HostError::None);
        EXPECT_EQ(e.kind, kt::EntryKind::Link);
        EXPECT_EQ(host->open_folder(root, name, h), HostError::IsLink);
        EXPECT_EQ(host->open_file(root, name, kt::HostAccess::Read, h), HostError::IsLink);
        EXPECT_EQ(host->create_file(root, name, false, h), HostError::Exists);
    }
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // A folder kept from an earlier lookup and then swapped for a link.
    ASSERT_EQ(host->open_folder(root, "Folder", h), HostError::None);
    host->close(h);
    fs::rename(dir / "root/Folder", dir / "root/Moved");
    fs::create_directory_symlink(dir / "outside", dir / "root/Folder");
    host->take_changes();
    EXPECT_EQ(host->open_folder(root, "Folder", h), HostError::IsLink);
}

TEST_F(HostFsContract, OnlyRegularFilesOpenAndNoneBlocks) {
    if (mkfifo((dir / "root/fifo").c_str(), 0666) != 0) GTEST_SKIP() << "no FIFOs on this host";
    kt::HostHandle h;
    EXPECT_EQ(host->open_file(root, "fifo", kt::HostAccess::Read, h), HostError::NotRegular);
    EXPECT_EQ(host->open_file(root, "fifo", kt::HostAccess::Write, h), HostError::NotRegular);
    EXPECT_EQ(host->create_file(root, "fifo", false, h), HostError::Exists);
    EXPECT_EQ(host->open_file(root, "Folder", kt::HostAccess::Read, h), HostError::NotRegular);
}

// What a host keeps about a folder may lag until take_changes(): a name
// that came after the listing is still met as it is, never made a second
// time, and never lets known_absent() deny it once the changes are taken.
TEST_F(HostFsContract, NamesThatCameAfterTheListing) {
    ASSERT_EQ(sorted_names(root), (std::vector<std::string>{"Folder", "file.txt"}));
    EXPECT_FALSE(host->known_absent(root, "FILE.TXT"));  // another spelling is there
    write_file(dir / "root/late.txt", "late");
    const bool fifo = mkfifo((dir / "root/latefifo").c_str(), 0666) == 0;
    kt::HostHandle f;
    EXPECT_EQ(host->create_file(root, "late.txt", false, f), HostError::Exists);
    EXPECT_EQ(read_file(dir / "root/late.txt"), "late");  // taken, as a present file is
    if (fifo) {
        EXPECT_EQ(host->create_file(root, "latefifo", false, f), HostError::Exists);
    }
    host->take_changes();
    for (const char* name : {"late.txt", "LATE.TXT", "Late.Txt", "file.txt", "FOLDER"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host->known_absent(root, name));
    }
    fs::remove(dir / "root/late.txt");
    host->take_changes();
    ASSERT_EQ(host->create_file(root, "LATE.TXT", false, f), HostError::None);
    host->close(f);
    host->take_changes();
    EXPECT_FALSE(host->known_absent(root, "late.txt"));
    EXPECT_EQ(sorted_names(root).size(), fifo ? 4u : 3u);
}

TEST_F(HostFsContract, FilesReadWriteSeekTruncate) {
    kt::HostHandle f;
    ASSERT_EQ(host->remove(root, "file.txt"), HostError::None);
    ASSERT_EQ(host->create_file(root, "file.txt", false, f), HostError::None);
    size_t done = 0;
    ASSERT_EQ(host->write(f, "0123456789", 10, done), HostError::None);
    EXPECT_EQ(done, 10u);
    uint64_t at = 0;
    ASSERT_EQ(host->seek(f, 4, 0, at), HostError::None);
    EXPECT_EQ(at, 4u);
    ASSERT_EQ(host->truncate_here(f), HostError::None);
    ASSERT_EQ(host->seek(f, 0, 0, at), HostError::None);
    char buf[16];
    ASSERT_EQ(host->read(f, buf, sizeof buf, done), HostError::None);
    EXPECT_EQ(std::string(buf, done), "0123");
    EXPECT_EQ(host->close(f), HostError::None);
    EXPECT_EQ(read_file(dir / "root/file.txt"), "0123");

    ASSERT_EQ(host->create_file(root, "RO.TXT", true, f), HostError::None);
    host->close(f);
    kt::HostEntry e;
    ASSERT_EQ(host->stat(root, "RO.TXT", e), HostError::None);
    EXPECT_TRUE(e.read_only);
}

TEST_F(HostFsContract, MakeRenameRemove) {
    kt::HostHandle folder;
    ASSERT_EQ(host->make_folder(root, "NEW"), HostError::None);
    EXPECT_EQ(host->make_folder(root, "NEW"), HostError::Exists);
    ASSERT_EQ(host->open_folder(root, "NEW", folder), HostError::None);
    ASSERT_EQ(host->rename(root, "file.txt", folder, "MOVED.TXT"), HostError::None);
    EXPECT_EQ(read_file(dir / "root/NEW/MOVED.TXT"), "hello");
    EXPECT_EQ(host->remove(folder, "MOVED.TXT"), HostError::None);
    EXPECT_EQ(host->remove(folder, "MOVED.TXT"), HostError::NotFound);
    host->close(folder);
    EXPECT_TRUE(fs::is_empty(dir / "root/NEW"));
}

// create_file makes only new files: whatever holds a name stays as it is.
TEST_F(HostFsContract, CreateMakesOnlyNewFiles) {
    kt::HostHandle f;
    EXPECT_EQ(host->create_file(root, "file.txt", false, f), HostError::Exists);
    EXPECT_EQ(host->create_file(root, "Folder", false, f), HostError::Exists);
    EXPECT_EQ(read_file(dir / "root/file.txt"), "hello");
    ASSERT_EQ(host->create_file(root, "NEW.TXT", false, f), HostError::None);
    size_t done = 0;
    ASSERT_EQ(host->write(f, "new", 3, done), HostError::None);
    ASSERT_EQ(host->close(f), HostError::None);
    EXPECT_EQ(read_file(dir / "root/NEW.TXT"), "new");
    EXPECT_EQ(host->create_file(root, "NEW.TXT", false, f), HostError::Exists);
    EXPECT_EQ(read_file(dir / "root/NEW.TXT"), "new");
}

// remove and rename act on the entry itself: a hard link's other name, and
// whatever a link leads to, stay where they are as they are.
TEST_F(HostFsContract, RemoveAndRenameActOnTheEntryItself) {
    write_file(dir / "outside/victim.txt", "outside");
    fs::create_hard_link(dir / "outside/victim.txt", dir / "root/hard.txt");
    ASSERT_EQ(host->rename(root, "hard.txt", root, "MOVED.TXT"), HostError::None);
    ASSERT_EQ(host->remove(root, "MOVED.TXT"), HostError::None);
    EXPECT_FALSE(fs::exists(dir / "root/MOVED.TXT"));
    EXPECT_EQ(read_file(dir / "outside/victim.txt"), "outside");
}

TEST_F(HostFsContract, LinksAreMovedAndRemovedAsLinks) {
    KT_POSIX_HOST_ONLY("symbolic links need privileges on Windows");
    write_file(dir / "outside/victim.txt", "outside");
    fs::create_symlink(dir / "outside/victim.txt", dir / "root/filelink");
    fs::create_symlink(dir / "outside/made.txt", dir / "root/dangling");
    for (const char* name : {"filelink", "dangling"}) {
        SCOPED_TRACE(name);
        kt::HostHandle f;
        EXPECT_EQ(host->create_file(root, name, false, f), HostError::Exists);
        // Moved as a link, or refused by a host that could move only what
        // it leads to.
        std::string now = name;
        const HostError moved = host->rename(root, name, root, "MOVED");
        if (moved == HostError::None) now = "MOVED";
        EXPECT_TRUE(moved == HostError::None || moved == HostError::IsLink);
        EXPECT_TRUE(fs::is_symlink(dir / ("root/" + now)));
        const HostError removed = host->remove(root, now);
        EXPECT_TRUE(removed == HostError::None || removed == HostError::IsLink);
        EXPECT_EQ(fs::is_symlink(dir / ("root/" + now)), removed != HostError::None);
    }
    EXPECT_EQ(read_file(dir / "outside/victim.txt"), "outside");
    EXPECT_FALSE(fs::exists(dir / "outside/made.txt"));
}

// A name reaches only the entry of that name but for the case of ASCII
// letters: never one the host's lookup folds alike in other letters, never
// one through its short 8.3 alias.
TEST_F(HostFsContract, NamesReachOnlyTheirOwnEntry) {
    kt::HostEntry e;
    kt::HostHandle h;
    const std::string cafe = "caf\xC3\xA9.txt", other_folding = "caf\xC3\x89.txt";  // é, É
    std::ofstream(fs::path(dir / "root") / fs::path(u8"caf\u00e9.txt"), std::ios::binary) << "cafe";
    if (host->stat(root, cafe, e) == HostError::None) {
        EXPECT_EQ(host->stat(root, other_folding, e), HostError::NotFound);
        EXPECT_EQ(host->open_file(root, other_folding, kt::HostAccess::Read, h), HostError::NotFound);
        EXPECT_EQ(host->remove(root, other_folding), HostError::NotFound);
        EXPECT_EQ(host->rename(root, other_folding, root, "X.TXT"), HostError::NotFound);
    }
#ifdef _WIN32
    write_file(dir / "root/GameDataFile.bin", "long");
    char alias[MAX_PATH] = {};
    const std::string full = fs::path(dir / "root/GameDataFile.bin").make_preferred().string();
    const DWORD n = GetShortPathNameA(full.c_str(), alias, sizeof alias);
    const std::string short_name = fs::path(std::string(alias, n)).filename().string();
    if (n == 0 || short_name == "GameDataFile.bin") GTEST_SKIP() << "this file system makes no short names";
    SCOPED_TRACE(short_name);
    EXPECT_EQ(host->stat(root, short_name, e), HostError::NotFound);
    EXPECT_EQ(host->open_file(root, short_name, kt::HostAccess::Write, h), HostError::NotFound);
    EXPECT_EQ(host->open_folder(root, short_name, h), HostError::NotFound);
    EXPECT_EQ(host->remove(root, short_name), HostError::NotFound);
    EXPECT_EQ(host->rename(root, short_name, root, "X.BIN"), HostError::NotFound);
    EXPECT_EQ(host->rename(root, "file.txt", root, short_name), HostError::Exists);
    EXPECT_NE(host->create_file(root, short_name, false, h), HostError::None);
    EXPECT_EQ(read_file(dir / "root/GameDataFile.bin"), "long");
#endif
}

}  // namespace
