// A host file system held in memory, behind the same seam as the real hosts
// (platform/host_fs.h), for tests, fuzz targets and benchmarks: the DOS
// rules of the shipped drive map and file services run over it exactly as
// over a real folder, on every host, with faults no real disk gives on
// demand.
//
// Host paths are absolute and '/'-separated ("/c/GAMES/A.TXT"). Optional
// behaviour, as the hosts we meet have it:
// - case-insensitive names, as on a Windows volume: a name in any case finds
//   the entry, which keeps the spelling it was made with;
// - 8.3 aliases: a name that is no 8.3 name also answers to a short alias
//   made as a Windows volume makes it (`GameData.bin` to `GAMEDA~1.BIN`),
//   so that tests can show the shared rules refusing aliases;
// - a fault on the Nth call of a kind, with a chosen HostError;
// - a byte budget: a write past it is short and answers NoSpace;
// - a read-only medium, whose every change answers Denied;
// - links and FIFO-like entries, which are never opened.
// Time is fixed (the `now` of the options) and local time is UTC, so every
// run sees the same stamps and figures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_fs.h"

namespace kt_test {

struct MemFsOptions {
    bool case_sensitive = true;
    bool short_aliases = false;  // implies case-insensitive lookups
    bool read_only = false;      // a read-only medium
    uint64_t total_bytes = uint64_t{1} << 30;
    uint64_t free_bytes = uint64_t{1} << 30;  // what writes may still add
    int64_t now = 946684800;                  // 2000-01-01 00:00:00 UTC: the stamp of every change
};

// The calls a fault can be set on, one per method of the seam.
enum class FsCall : uint8_t {
    OpenRoot,
    OpenFolder,
    Stat,
    Names,
    OpenFile,
    CreateFile,
    Read,
    Write,
    Seek,
    Truncate,
    Close,
    Remove,
    MakeFolder,
    Rename,
    DiskSpace,
};
inline constexpr int FS_CALL_KINDS = 15;

class MemHostFs final : public kt::HostFs {
public:
    explicit MemHostFs(MemFsOptions options = {});
    ~MemHostFs() override;
    MemHostFs(const MemHostFs&) = delete;
    MemHostFs& operator=(const MemHostFs&) = delete;

    // Setting up and looking, as the host's own tools would (no faults, no
    // budget, even on a read-only medium). Missing parents are made.
    void put_file(const std::string& path, const std::string& bytes, bool read_only = false);
    void put_folder(const std::string& path);
    void put_link(const std::string& path, const std::string& target);
    void put_fifo(const std::string& path);  // an entry that is no file, folder or link
    // A file's bytes; nullopt when the path names no file.
    std::optional<std::string> contents(const std::string& path) const;
    std::optional<kt::EntryKind> kind(const std::string& path) const;
    bool exists(const std::string& path) const { return kind(path).has_value(); }
    // Changes the host makes between two of the program's calls; false when
    // `from` or the folder of `to` is missing.
    bool move(const std::string& from, const std::string& to);
    bool erase(const std::string& path);
    // Every entry below a folder, relative to it, in name order; folders end
    // in '/'.
    std::vector<std::string> tree(const std::string& folder) const;
    // The short alias of an entry in alias mode ("" for none).
    std::string alias(const std::string& path) const;

    // The `nth` call of `call` from now on (1 = the next) fails with `error`
    // and changes nothing; names() then gives null, disk_space() false.
    void fail(FsCall call, unsigned nth, kt::HostError error);
    unsigned calls(FsCall call) const { return calls_[static_cast<int>(call)]; }
    void set_free_bytes(uint64_t bytes) { options_.free_bytes = bytes; }
    uint64_t free_bytes() const { return options_.free_bytes; }
    size_t open_handles() const { return open_.size(); }

    // The seam.
    kt::HostError open_root(const std::string& path, kt::HostHandle& folder, std::string& canonical) override;
    bool canonical(const std::string& path, std::string& out) override;
    kt::HostError open_folder(kt::HostHandle dir, const std::string& name, kt::HostHandle& folder) override;
    kt::HostError stat(kt::HostHandle dir, const std::string& name, kt::HostEntry& entry) override;
    kt::HostError stat(kt::HostHandle handle, kt::HostEntry& entry) override;
    const std::vector<std::string>* names(kt::HostHandle folder) override;
    kt::HostError open_file(kt::HostHandle dir, const std::string& name, kt::HostAccess access,
                            kt::HostHandle& file) override;
    kt::HostError create_file(kt::HostHandle dir, const std::string& name, bool read_only,
                              kt::HostHandle& file) override;
    kt::HostError read(kt::HostHandle file, void* buffer, size_t count, size_t& done) override;
    kt::HostError write(kt::HostHandle file, const void* buffer, size_t count, size_t& done) override;
    kt::HostError seek(kt::HostHandle file, int64_t offset, int whence, uint64_t& position) override;
    kt::HostError truncate_here(kt::HostHandle file) override;
    kt::HostError close(kt::HostHandle handle) override;
    kt::HostError remove(kt::HostHandle dir, const std::string& name) override;
    kt::HostError make_folder(kt::HostHandle dir, const std::string& name) override;
    kt::HostError rename(kt::HostHandle from_dir, const std::string& from, kt::HostHandle to_dir,
                         const std::string& to) override;
    bool disk_space(const std::string& folder, kt::HostDiskSpace& out) override;
    kt::HostTime local_time(int64_t mtime) override;

    struct Node;

private:
    struct Open;
    struct Fault {
        FsCall call;
        unsigned left;
        kt::HostError error;
    };

    bool faulted(FsCall call, kt::HostError& error);
    std::shared_ptr<Node> lookup(const Node& folder, const std::string& name) const;
    bool taken(const Node& folder, const std::string& name) const;
    std::shared_ptr<Node> walk(const std::string& path, bool make_folders);
    std::shared_ptr<Node> find_path(const std::string& path) const;
    std::string alias_in(const Node& folder, const std::string& name) const;
    void attach(Node& folder, const std::string& name, std::shared_ptr<Node> node);
    std::shared_ptr<Node> make_entry(Node& folder, const std::string& name, kt::EntryKind kind);
    void detach(Node& folder, const Node& child);
    Open* handle(kt::HostHandle h);
    Node* folder_of(kt::HostHandle h);
    kt::HostHandle add(Open open);

    MemFsOptions options_;
    std::shared_ptr<Node> root_;
    std::map<kt::HostHandle, Open> open_;
    kt::HostHandle next_handle_ = 3;
    uint64_t next_object_ = 1;
    uint64_t volume_;
    std::vector<Fault> faults_;
    unsigned calls_[FS_CALL_KINDS] = {};
    std::vector<std::string> listing_;  // the last names() answer
};

}  // namespace kt_test
