// Every implementation of the host file seam (platform/host_fs.h) that the
// tests run on, each with a bed: a folder of its own that a test fills and
// looks at the way the host's own tools would, beside the program's calls.
// The contract suite and the DOS-rule suites run once per kind listed in
// host_fs_kinds.cpp; a new implementation is one line there and a bed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_fs.h"

namespace kt_test {

// What an implementation can hold or do; a test that needs what one lacks
// skips there and says why.
struct HostFsTraits {
    bool read_only = false;                // a read-only medium: every change is Denied, nothing changes under it
    bool fifos = false;                    // entries that are no file, folder or link (a FIFO)
    bool links = false;                    // symbolic links
    bool case_sensitive = true;            // names that differ only in case are two entries
    bool renamed_folders_followed = true;  // an open folder stays that folder while it is renamed
};

// Relative places in a bed use '/' between names ("c/GAMES/A.TXT"); "" is
// the bed's own folder.
class HostFsBed {
public:
    virtual ~HostFsBed() = default;
    virtual std::shared_ptr<kt::HostFs> fs() = 0;
    // The host path of a place, for open_root() and the drive map.
    virtual std::string path(const std::string& rel) const = 0;

    // Filled before the program looks, and changed between its calls.
    // Missing folders on the way are made.
    virtual void put_file(const std::string& rel, const std::string& bytes) = 0;
    virtual void put_folder(const std::string& rel) = 0;
    // False where the traits say the bed has none.
    virtual bool put_link(const std::string& rel, const std::string& target_rel) = 0;
    virtual bool put_fifo(const std::string& rel) = 0;
    virtual void move(const std::string& from, const std::string& to) = 0;
    virtual void erase(const std::string& rel) = 0;  // a file, or a folder with all it holds
    // A read-only medium is made from what was put when this is called;
    // the others need nothing.
    virtual void seal() {}

    // What is there now.
    virtual std::optional<std::string> contents(const std::string& rel) const = 0;  // a file's bytes
    virtual bool is_folder(const std::string& rel) const = 0;
    virtual bool exists(const std::string& rel) const = 0;
    // Every entry below a folder, relative to it, in name order; folders end
    // in '/'.
    virtual std::vector<std::string> tree(const std::string& rel) const = 0;

    // A folder made here (its relative place) on a disk with no more than
    // `bytes` free, for the full-disk rules; null with `why` filled where
    // the bed cannot have one.
    virtual std::optional<std::string> small_disk(uint64_t bytes, std::string& why) = 0;
};

struct HostFsKind {
    const char* name;  // a test name's last part: letters, digits and '_'
    HostFsTraits traits;
    std::unique_ptr<HostFsBed> (*make)();
};

// Every kind this build has, the real host's first.
const std::vector<HostFsKind>& host_fs_kinds();
// Those a program can write on: where the DOS rules' tests run.
std::vector<const HostFsKind*> writable_host_fs_kinds();
std::vector<const HostFsKind*> all_host_fs_kinds();

// The beds of the implementations here: the host's own folders, through
// `fs` (by default the host's file system, make_host_fs()).
std::unique_ptr<HostFsBed> make_real_host_bed(std::shared_ptr<kt::HostFs> fs = nullptr);
struct MemFsOptions;
std::unique_ptr<HostFsBed> make_memory_bed(const MemFsOptions& options);
#ifdef KT_ISO_BED
std::unique_ptr<HostFsBed> make_iso_bed();  // where the build reads ISO images
#endif

}  // namespace kt_test
