// The contract of host_fs.h on real temporary folders: what every host's
// file system must answer, whatever the host. Host differences that cannot
// be helped skip with a reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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

}  // namespace
