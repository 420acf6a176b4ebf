// The contract of host_fs.h: what every implementation of the host file
// system must answer, run once over each (support/host_fs_kinds.cpp). What
// one cannot hold (a FIFO, a link) skips with the reason; a read-only
// medium answers Denied to every change and keeps what it holds.
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bed_test.h"
#include "mem_host_fs.h"
#include "platform/host/host_fs.h"
#include "test_support.h"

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
        EXPECT_EQ(host->create_file(root, name, false, h), read_only() ? HostError::Denied : HostError::Exists);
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
        EXPECT_EQ(host->create_file(root, "fifo", false, h), HostError::Exists);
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
    if (!read_only()) {
        EXPECT_EQ(host->create_file(root, "late.txt", false, f), HostError::Exists);
        EXPECT_EQ(bed->contents("root/late.txt"), "late");  // taken, as a present file is
    }
    if (fifo) {
        EXPECT_EQ(host->create_file(root, "latefifo", false, f), HostError::Exists);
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

// A file made and closed is known as closed only while nothing has been
// done to it since: written again (by another handle, even this host's),
// removed, replaced, moved away or over, or still open,
// it is not. A host that keeps the folder's list (known_absent answers for
// it) follows what it made there and knows the untouched file.
TEST_P(HostFsContract, AFileIsKnownAsClosedOnlyWhileLeftSo) {
    KT_SKIP_UNLESS(!read_only(), "nothing is made on a read-only medium");
    open();
    sorted_names(root);
    host->take_changes();
    const bool keeps_list = host->known_absent(root, "NOT.HERE");
    struct Case {
        const char* name;
        std::function<void(kt::HostHandle& file)> after_write;  // the maker's handle, closed here unless kept open
    };
    auto close = [&](kt::HostHandle& file) {
        ASSERT_EQ(host->close(file), HostError::None);
        file = kt::NO_HOST_HANDLE;
    };
    const Case cases[] = {
        {"UNTOUCHED.BIN", close},
        {"OPEN.BIN", [](kt::HostHandle&) {}},
        {"REWRITTEN.BIN", [&](kt::HostHandle& file) {
             close(file);
             bed->put_file("root/REWRITTEN.BIN", "other");
         }},
        {"AGAIN.BIN", [&](kt::HostHandle& file) {
             close(file);
             kt::HostHandle again = kt::NO_HOST_HANDLE;
             size_t done = 0;
             ASSERT_EQ(host->open_file(root, "AGAIN.BIN", kt::HostAccess::Write, again), HostError::None);
             ASSERT_EQ(host->write(again, "X", 1, done), HostError::None);
             host->close(again);
         }},
        {"WRITTEN_OPEN.BIN", [&](kt::HostHandle& file) {
             kt::HostHandle other = kt::NO_HOST_HANDLE;
             size_t done = 0;
             ASSERT_EQ(host->open_file(root, "WRITTEN_OPEN.BIN", kt::HostAccess::Write, other), HostError::None);
             ASSERT_EQ(host->write(other, "X", 1, done), HostError::None);
             host->close(other);
             close(file);
         }},
        {"REMOVED.BIN", [&](kt::HostHandle& file) {
             close(file);
             bed->erase("root/REMOVED.BIN");
         }},
        {"REMADE.BIN", [&](kt::HostHandle& file) {
             close(file);
             bed->erase("root/REMADE.BIN");
             bed->put_file("root/REMADE.BIN", "made");
         }},
        {"MOVED.BIN", [&](kt::HostHandle& file) {
             close(file);
             bed->move("root/MOVED.BIN", "root/Folder/MOVED.BIN");
         }},
        {"MOVEDOVER.BIN", [&](kt::HostHandle& file) {
             close(file);
             bed->put_file("root/other.bin", "made");
             bed->move("root/other.bin", "root/MOVEDOVER.BIN");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kt::HostHandle file = kt::NO_HOST_HANDLE;
        size_t done = 0;
        ASSERT_EQ(host->create_file(root, k.name, false, file), HostError::None);
        ASSERT_EQ(host->write(file, "made", 4, done), HostError::None);
        k.after_write(file);
        host->take_changes();
        EXPECT_EQ(host->known_as_closed(root, k.name),
                  keeps_list && std::string_view(k.name) == "UNTOUCHED.BIN");
        if (file != kt::NO_HOST_HANDLE) host->close(file);
    }
    // Still known after more changes elsewhere, and never under another
    // spelling.
    bed->put_file("root/late.txt", "late");
    host->take_changes();
    EXPECT_EQ(host->known_as_closed(root, "UNTOUCHED.BIN"), keeps_list);
    EXPECT_FALSE(host->known_as_closed(root, "untouched.bin"));
}

// A folder an earlier lookup opened (and a host may keep open) is stated
// as the name stands once the changes are taken: swapped for another
// folder, a file or a link, the name shows what is there now.
TEST_P(HostFsContract, AFolderLookedIntoIsStatedAsItIsNow) {
    KT_SKIP_UNLESS(!read_only(), "nothing changes on a read-only medium");
    open();
    auto look_into = [&](const char* name) {
        kt::HostHandle h = kt::NO_HOST_HANDLE;
        ASSERT_EQ(host->open_folder(root, name, h), HostError::None) << name;
        host->close(h);
    };
    kt::HostEntry was, e;
    look_into("Folder");
    ASSERT_EQ(host->stat(root, "Folder", was), HostError::None);
    EXPECT_EQ(was.kind, kt::EntryKind::Folder);

    bed->move("root/Folder", "root/Old");
    bed->put_folder("root/Folder");
    host->take_changes();
    ASSERT_EQ(host->stat(root, "Folder", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::Folder);
    // A host whose folder handles are paths names its entries by path too.
    if (traits().renamed_folders_followed) {
        EXPECT_NE(e.object, was.object);
    }

    look_into("Folder");
    bed->erase("root/Folder");
    bed->put_file("root/Folder", "now a file");
    host->take_changes();
    ASSERT_EQ(host->stat(root, "Folder", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::File);
    EXPECT_EQ(e.size, 10u);

    look_into("Old");
    bed->erase("root/Old");
    host->take_changes();
    EXPECT_EQ(host->stat(root, "Old", e), HostError::NotFound);
    if (!traits().links) return;
    bed->put_folder("root/Old");
    look_into("Old");
    bed->erase("root/Old");
    bed->put_link("root/Old", "outside");
    host->take_changes();
    ASSERT_EQ(host->stat(root, "Old", e), HostError::None);
    EXPECT_EQ(e.kind, kt::EntryKind::Link);
}

TEST_P(HostFsContract, FilesReadWriteSeekTruncate) {
    KT_SKIP_UNLESS(!read_only(), "nothing is written on a read-only medium");
    open();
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

// create_file makes only new files: whatever holds a name stays as it is.
TEST_P(HostFsContract, CreateMakesOnlyNewFiles) {
    KT_SKIP_UNLESS(!read_only(), "nothing is made on a read-only medium");
    open();
    kt::HostHandle f;
    EXPECT_EQ(host->create_file(root, "file.txt", false, f), HostError::Exists);
    EXPECT_EQ(host->create_file(root, "Folder", false, f), HostError::Exists);
    EXPECT_EQ(bed->contents("root/file.txt"), "hello");
    ASSERT_EQ(host->create_file(root, "NEW.TXT", false, f), HostError::None);
    size_t done = 0;
    ASSERT_EQ(host->write(f, "new", 3, done), HostError::None);
    ASSERT_EQ(host->close(f), HostError::None);
    EXPECT_EQ(bed->contents("root/NEW.TXT"), "new");
    EXPECT_EQ(host->create_file(root, "NEW.TXT", false, f), HostError::Exists);
    EXPECT_EQ(bed->contents("root/NEW.TXT"), "new");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostFsContract, ::testing::ValuesIn(all_host_fs_kinds()), kind_name);

// The in-memory file system's aliases are made as a Windows volume makes
// them; as on the Windows host, a name reaches only its own entry, and an
// alias only keeps its name from being made again.
TEST(MemHostFsAliases, LongNamesHaveShortAliasesThatReachNothing) {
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
        if (*alias == '\0') continue;
        kt::HostHandle f;
        kt::HostEntry e;
        EXPECT_EQ(mem.stat(root, alias, e), HostError::NotFound);
        EXPECT_EQ(mem.open_file(root, alias, kt::HostAccess::Read, f), HostError::NotFound);
        EXPECT_EQ(mem.create_file(root, alias, false, f), HostError::Exists);
        EXPECT_EQ(mem.contents(path), path);
    }
    mem.close(root);
}

// What only the real host's own folders can show: hard links, links its
// tools make, and the names a host's lookup folds or aliases.
class RealHostEntries : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "root/file.txt", "hello");
        fs::create_directories(dir / "root/Folder/Inner");
        fs::create_directories(dir / "outside");
        ASSERT_EQ(host->open_root(dir / "root", root, root_path), HostError::None);
    }
    void TearDown() override { host->close(root); }
    TempDir dir;
    std::shared_ptr<kt::HostFs> host = kt::make_host_fs();
    kt::HostHandle root = kt::NO_HOST_HANDLE;
    std::string root_path;
};

// remove and rename act on the entry itself: a hard link's other name, and
// whatever a link leads to, stay where they are as they are.
TEST_F(RealHostEntries, RemoveAndRenameActOnTheEntryItself) {
    write_file(dir / "outside/victim.txt", "outside");
    fs::create_hard_link(dir / "outside/victim.txt", dir / "root/hard.txt");
    ASSERT_EQ(host->rename(root, "hard.txt", root, "MOVED.TXT"), HostError::None);
    ASSERT_EQ(host->remove(root, "MOVED.TXT"), HostError::None);
    EXPECT_FALSE(fs::exists(dir / "root/MOVED.TXT"));
    EXPECT_EQ(read_file(dir / "outside/victim.txt"), "outside");
}

TEST_F(RealHostEntries, LinksAreMovedAndRemovedAsLinks) {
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

// A folder looked into (and kept open by a host that keeps folders) shows
// its own time as set from outside once the changes are taken, each time.
TEST_F(RealHostEntries, AFolderLookedIntoShowsItsTimeAsSetSince) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX host only: the Windows host holds a folder it looks into open, and the C++ library "
                    "cannot set the time of a folder held so";
#endif
    kt::HostHandle h = kt::NO_HOST_HANDLE;
    ASSERT_EQ(host->open_folder(root, "Folder", h), HostError::None);
    kt::HostEntry was, e;
    ASSERT_EQ(host->stat(root, "Folder", was), HostError::None);
    const fs::path folder = dir / "root/Folder";
    for (int days = 2; days <= 4; days += 2) {
        SCOPED_TRACE(days);
        fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(24));
        fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(24));
        host->take_changes();
        ASSERT_EQ(host->stat(root, "Folder", e), HostError::None);
        EXPECT_EQ(e.kind, kt::EntryKind::Folder);
        EXPECT_EQ(e.mtime, was.mtime - days * 86400);
    }
    host->close(h);
}

// A folder the host resolved is held, and every folder above it with it,
// even once the caller has let go of those: while anything below is open no
// other program may move or remove them, and what is made goes where the
// path said. Let go, they move again.
TEST_F(RealHostEntries, AnOpenFolderAndThoseAboveItStayWhereTheyAre) {
#ifndef _WIN32
    GTEST_SKIP() << "Windows host only: a POSIX folder may move while open, and its descriptor follows it";
#endif
    kt::HostHandle folder, inner, file;
    ASSERT_EQ(host->open_folder(root, "Folder", folder), HostError::None);
    ASSERT_EQ(host->open_folder(folder, "Inner", inner), HostError::None);
    host->close(folder);  // as a lookup does once it has walked on
    std::error_code ec;
    for (const char* held : {"root/Folder", "root/Folder/Inner"}) {
        fs::rename(dir / held, dir / "root/Moved", ec);
        EXPECT_TRUE(ec) << held << " was moved";
        EXPECT_FALSE(fs::remove(dir / held, ec)) << held << " was removed";
    }
    ASSERT_EQ(host->create_file(inner, "NEW.TXT", false, file), HostError::None);
    host->close(file);
    EXPECT_TRUE(fs::exists(dir / "root/Folder/Inner/NEW.TXT"));
    host->close(inner);
    fs::rename(dir / "root/Folder", dir / "root/Moved", ec);
    EXPECT_FALSE(ec) << ec.message();
}

// A name reaches only the entry of that name but for the case of ASCII
// letters: never one the host's lookup folds alike in other letters, never
// one through its short 8.3 alias.
TEST_F(RealHostEntries, NamesReachOnlyTheirOwnEntry) {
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
