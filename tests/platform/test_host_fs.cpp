// The contract of host_fs.h: what every implementation of the host file
// system must answer, run once over each (support/host_fs_kinds.cpp). What
// one cannot hold (a FIFO, a link) skips with the reason; a read-only
// medium answers Denied to every change and keeps what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bed_test.h"
#include "mem_host_fs.h"
#include "platform/host_fs.h"

using namespace kt_test;
using kt::HostError;

namespace {

class HostFsContract : public BedTest {
protected:
    void SetUp() override {
        bed->put_file("root/file.txt", "hello");
        bed->put_folder("root/Folder/Inner");
        bed->put_folder("outside");
    }
    void TearDown() override {
        if (root != kt::NO_HOST_HANDLE) host->close(root);
    }
    // Opens the root once the bed holds everything the test put there.
    void open() {
        bed->seal();
        ASSERT_EQ(host->open_root(bed->path("root"), root, root_path), HostError::None);
    }
    std::vector<std::string> sorted_names(kt::HostHandle folder) {
        const std::vector<std::string>* names = host->names(folder);
        if (!names) return {};
        std::vector<std::string> out = *names;
        std::sort(out.begin(), out.end());
        return out;
    }
    bool read_only() const { return traits().read_only; }

    std::shared_ptr<kt::HostFs> host = bed->fs();
    kt::HostHandle root = kt::NO_HOST_HANDLE;
    std::string root_path;
};

TEST_P(HostFsContract, RootsAndCanonicalPaths) {
    open();
    std::string again;
    ASSERT_TRUE(host->canonical(root_path, again));
    EXPECT_EQ(again, root_path);
    ASSERT_TRUE(host->canonical(bed->path("root/Folder/.."), again));
    EXPECT_EQ(again, root_path);
    ASSERT_TRUE(host->canonical(bed->path("root/Folder"), again));
    EXPECT_EQ(again, root_path + "/Folder");
    EXPECT_FALSE(host->canonical(bed->path("root/missing"), again));

    kt::HostHandle other = kt::NO_HOST_HANDLE;
    EXPECT_EQ(host->open_root(bed->path("missing"), other, again), HostError::NotFound);
    EXPECT_EQ(host->open_root(bed->path("root/file.txt"), other, again), HostError::NotFolder);
    EXPECT_EQ(other, kt::NO_HOST_HANDLE);
}

TEST_P(HostFsContract, EntriesFoldersAndNames) {
    open();
    kt::HostEntry e;
    ASSERT_EQ(host->stat(root, "file.txt", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::File);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(e.read_only, read_only());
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
    if (!read_only() && traits().renamed_folders_followed) {
        // A folder handle stays good while its folder is renamed.
        bed->move("root/Folder", "root/Renamed");
        EXPECT_EQ(sorted_names(folder), (std::vector<std::string>{"Inner"}));
    }
    host->close(folder);
}

// A host either holds names that differ in case apart or finds a name in
// any case; the shared DOS rules meet both.
TEST_P(HostFsContract, NamesInAnotherCase) {
    open();
    kt::HostEntry e, exact;
    kt::HostHandle h = kt::NO_HOST_HANDLE;
    ASSERT_EQ(host->stat(root, "file.txt", exact), HostError::None);
    if (traits().case_sensitive) {
        EXPECT_EQ(host->stat(root, "FILE.TXT", e), HostError::NotFound);
        EXPECT_EQ(host->open_folder(root, "FOLDER", h), HostError::NotFound);
        return;
    }
    ASSERT_EQ(host->stat(root, "FILE.TXT", e), HostError::None);
    EXPECT_EQ(e.object, exact.object);
    ASSERT_EQ(host->open_folder(root, "FOLDER", h), HostError::None);
    EXPECT_EQ(sorted_names(h), (std::vector<std::string>{"Inner"}));
    host->close(h);
    EXPECT_EQ(sorted_names(root), (std::vector<std::string>{"Folder", "file.txt"}));  // as they were made
}

TEST_P(HostFsContract, LinksAreNeverFollowed) {
    KT_SKIP_UNLESS(traits().links, "no symbolic links");
    bed->put_link("root/dirlink", "outside");
    bed->put_link("root/filelink", "root/file.txt");
    bed->put_link("root/dangling", "nowhere");
    open();
    kt::HostEntry e;
    kt::HostHandle h;
    for (const char* name : {"dirlink", "filelink", "dangling"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(host->stat(root, name, e), HostError::None);
        EXPECT_EQ(e.kind, kt::EntryKind::Link);
        EXPECT_EQ(host->open_folder(root, name, h), HostError::IsLink);
        EXPECT_EQ(host->open_file(root, name, kt::HostAccess::Read, h), HostError::IsLink);
        EXPECT_EQ(host->create_file(root, name, false, h), read_only() ? HostError::Denied : HostError::IsLink);
    }
    EXPECT_TRUE(bed->tree("outside").empty());
    EXPECT_FALSE(bed->exists("nowhere"));
    EXPECT_EQ(bed->contents("root/file.txt"), "hello");
    // A root is opened through links: it is the folder they lead to.
    std::string through_link, outside;
    ASSERT_TRUE(host->canonical(bed->path("root/dirlink"), through_link));
    ASSERT_TRUE(host->canonical(bed->path("outside"), outside));
    EXPECT_EQ(through_link, outside);
    if (read_only()) return;

    // A folder kept from an earlier lookup and then swapped for a link.
    ASSERT_EQ(host->open_folder(root, "Folder", h), HostError::None);
    host->close(h);
    bed->move("root/Folder", "root/Moved");
    bed->put_link("root/Folder", "outside");
    host->take_changes();
    EXPECT_EQ(host->open_folder(root, "Folder", h), HostError::IsLink);
}

TEST_P(HostFsContract, OnlyRegularFilesOpenAndNoneBlocks) {
    open();
    kt::HostHandle h;
    EXPECT_EQ(host->open_file(root, "Folder", kt::HostAccess::Read, h), HostError::NotRegular);
    KT_SKIP_UNLESS(traits().fifos, "no FIFOs");
    if (!read_only()) {
        ASSERT_TRUE(bed->put_fifo("root/fifo"));
        EXPECT_EQ(host->open_file(root, "fifo", kt::HostAccess::Read, h), HostError::NotRegular);
        EXPECT_EQ(host->open_file(root, "fifo", kt::HostAccess::Write, h), HostError::NotRegular);
        EXPECT_EQ(host->create_file(root, "fifo", false, h), HostError::NotRegular);
    }
}

TEST_P(HostFsContract, ReadOnlyMediaRefuseEveryChange) {
    KT_SKIP_UNLESS(read_only(), "is no read-only medium");
    open();
    kt::HostHandle h = kt::NO_HOST_HANDLE;
    EXPECT_EQ(host->create_file(root, "NEW.TXT", false, h), HostError::Denied);
    EXPECT_EQ(host->create_file(root, "file.txt", false, h), HostError::Denied);
    EXPECT_EQ(host->open_file(root, "file.txt", kt::HostAccess::Write, h), HostError::Denied);
    EXPECT_EQ(host->open_file(root, "file.txt", kt::HostAccess::ReadWrite, h), HostError::Denied);
    EXPECT_EQ(host->make_folder(root, "NEW"), HostError::Denied);
    EXPECT_EQ(host->remove(root, "file.txt"), HostError::Denied);
    EXPECT_EQ(host->rename(root, "file.txt", root, "MOVED.TXT"), HostError::Denied);
    EXPECT_EQ(sorted_names(root), (std::vector<std::string>{"Folder", "file.txt"}));

    ASSERT_EQ(host->open_file(root, "file.txt", kt::HostAccess::Read, h), HostError::None);
    char buf[8];
    size_t done = 0;
    ASSERT_EQ(host->read(h, buf, sizeof buf, done), HostError::None);
    EXPECT_EQ(std::string(buf, done), "hello");
    EXPECT_EQ(host->close(h), HostError::None);
    kt::HostDiskSpace space;
    if (host->disk_space(root_path, space)) {
        EXPECT_EQ(space.available, 0u);
    }
}

// What a host keeps about a folder may lag until take_changes(): a name
// that came after the listing is still met as it is, never made a second
// time, and never lets known_absent() deny it once the changes are taken.
TEST_P(HostFsContract, NamesThatCameAfterTheListing) {
    KT_SKIP_UNLESS(!read_only(), "nothing changes on a read-only medium");
    open();
    ASSERT_EQ(sorted_names(root), (std::vector<std::string>{"Folder", "file.txt"}));
    EXPECT_FALSE(host->known_absent(root, "FILE.TXT"));  // another spelling is there
    bed->put_file("root/late.txt", "late");
    const bool fifo = traits().fifos && bed->put_fifo("root/latefifo");
    kt::HostHandle f;
    ASSERT_EQ(host->create_file(root, "late.txt", false, f), HostError::None);
    host->close(f);
    EXPECT_EQ(bed->contents("root/late.txt"), "");  // emptied, as a present file is
    if (fifo) {
        EXPECT_EQ(host->create_file(root, "latefifo", false, f), HostError::NotRegular);
    }
    host->take_changes();
    for (const char* name : {"late.txt", "LATE.TXT", "Late.Txt", "file.txt", "FOLDER"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host->known_absent(root, name));
    }
    bed->erase("root/late.txt");
    host->take_changes();
    ASSERT_EQ(host->create_file(root, "LATE.TXT", false, f), HostError::None);
    host->close(f);
    host->take_changes();
    EXPECT_FALSE(host->known_absent(root, "late.txt"));
    EXPECT_EQ(sorted_names(root).size(), fifo ? 4u : 3u);
}

TEST_P(HostFsContract, FilesReadWriteSeekTruncate) {
    KT_SKIP_UNLESS(!read_only(), "nothing is written on a read-only medium");
    open();
    kt::HostHandle f;
    ASSERT_EQ(host->create_file(root, "file.txt", false, f), HostError::None);  // emptied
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
    ASSERT_EQ(host->seek(f, -1, 2, at), HostError::None);
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(host->close(f), HostError::None);
    EXPECT_EQ(bed->contents("root/file.txt"), "0123");

    // A file opened for reading takes no write, and the reverse.
    ASSERT_EQ(host->open_file(root, "file.txt", kt::HostAccess::Read, f), HostError::None);
    EXPECT_NE(host->write(f, "x", 1, done), HostError::None);
    EXPECT_EQ(done, 0u);
    host->close(f);
    ASSERT_EQ(host->open_file(root, "file.txt", kt::HostAccess::Write, f), HostError::None);
    EXPECT_NE(host->read(f, buf, sizeof buf, done), HostError::None);
    host->close(f);
    EXPECT_EQ(bed->contents("root/file.txt"), "0123");

    ASSERT_EQ(host->create_file(root, "RO.TXT", true, f), HostError::None);
    host->close(f);
    kt::HostEntry e;
    ASSERT_EQ(host->stat(root, "RO.TXT", e), HostError::None);
    EXPECT_TRUE(e.read_only);
}

TEST_P(HostFsContract, AFullDiskGivesAShortWrite) {
    KT_SKIP_UNLESS(!read_only(), "nothing is written on a read-only medium");
    std::string why;
    std::optional<std::string> small = bed->small_disk(64 * 1024, why);
    if (!small) GTEST_SKIP() << GetParam()->name << ": " << why;
    kt::HostHandle disk, f;
    std::string disk_path;
    ASSERT_EQ(host->open_root(bed->path(*small), disk, disk_path), HostError::None);
    ASSERT_EQ(host->create_file(disk, "FILL.BIN", false, f), HostError::None);
    const std::string chunk(128 * 1024, 'x');
    size_t done = 0;
    EXPECT_EQ(host->write(f, chunk.data(), chunk.size(), done), HostError::NoSpace);
    EXPECT_LT(done, chunk.size());
    EXPECT_GT(done, 0u);
    kt::HostEntry e;
    ASSERT_EQ(host->stat(f, e), HostError::None);
    EXPECT_EQ(e.size, done);
    host->close(f);
    host->close(disk);
}

TEST_P(HostFsContract, MakeRenameRemove) {
    KT_SKIP_UNLESS(!read_only(), "nothing changes on a read-only medium");
    open();
    kt::HostHandle folder;
    ASSERT_EQ(host->make_folder(root, "NEW"), HostError::None);
    EXPECT_EQ(host->make_folder(root, "NEW"), HostError::Exists);
    ASSERT_EQ(host->open_folder(root, "NEW", folder), HostError::None);
    ASSERT_EQ(host->rename(root, "file.txt", folder, "MOVED.TXT"), HostError::None);
    EXPECT_EQ(bed->contents("root/NEW/MOVED.TXT"), "hello");
    // A rename onto a file replaces it.
    bed->put_file("root/NEW/OTHER.TXT", "other");
    ASSERT_EQ(host->rename(folder, "OTHER.TXT", folder, "MOVED.TXT"), HostError::None);
    EXPECT_EQ(bed->contents("root/NEW/MOVED.TXT"), "other");
    EXPECT_FALSE(bed->exists("root/NEW/OTHER.TXT"));
    EXPECT_EQ(host->remove(folder, "MOVED.TXT"), HostError::None);
    EXPECT_EQ(host->remove(folder, "MOVED.TXT"), HostError::NotFound);
    EXPECT_NE(host->remove(root, "Folder"), HostError::None);  // remove takes files only
    EXPECT_TRUE(bed->is_folder("root/Folder/Inner"));
    host->close(folder);
    EXPECT_TRUE(bed->tree("root/NEW").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostFsContract, ::testing::ValuesIn(all_host_fs_kinds()), kind_name);

// The in-memory file system's aliases are made as a Windows volume makes
// them, so that the DOS rules can be shown refusing them.
TEST(MemHostFsAliases, LongNamesAnswerToShortAliases) {
    MemFsOptions o;
    o.short_aliases = true;
    MemHostFs mem(o);
    const std::pair<const char*, const char*> names[] = {
        {"/c/GameData2024.bin", "GAMEDA~1.BIN"},
        {"/c/GameData2025.bin", "GAMEDA~2.BIN"},
        {"/c/a b.text", "AB~1.TEX"},
        {"/c/archive.tar.gz", "ARCHIV~1.GZ"},
        {"/c/GameData.bin", ""},  // an 8.3 name in any case needs none
    };
    for (const auto& [path, alias] : names) mem.put_file(path, path);
    kt::HostHandle root;
    std::string canonical;
    ASSERT_EQ(mem.open_root("/c", root, canonical), HostError::None);
    for (const auto& [path, alias] : names) {
        SCOPED_TRACE(path);
        EXPECT_EQ(mem.alias(path), alias);
        kt::HostHandle f;
        if (*alias == '\0') continue;
        ASSERT_EQ(mem.open_file(root, alias, kt::HostAccess::Read, f), HostError::None);
        char buf[32];
        size_t done = 0;
        mem.read(f, buf, sizeof buf, done);
        EXPECT_EQ(std::string(buf, done), path);
        mem.close(f);
    }
    mem.close(root);
}

}  // namespace
