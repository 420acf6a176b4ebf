// The host's file system as the DOS drives use it: folders and files opened
// one name at a time relative to an open folder, so that what a lookup
// checked is what a later call reaches. Written once per host (posix/,
// win32/); the DOS rules (drive map, case-insensitive lookup, upper-case
// names, confinement, the CD-ROM's refusals, the caps, find-first
// patterns) stay in drives.cpp and dos_files.cpp.
//
// Contract for every host:
// - A `name` is one component in the open folder `dir`: never "", "." or
//   "..", never holding a separator. A symbolic link (or another host's
//   reparse point) named there is never followed: opening it gives IsLink,
//   stat() describes the link itself. A link that the host's own calls
//   show as a plain file is found out and counts as a link all the same.
// - A name reaches only an entry whose own name is the same but for the
//   case of ASCII letters (same_dos_name, dos_names.h): never an entry
//   through its short 8.3 alias or through the host's folding of other
//   letters. A host that keeps case apart reaches only the exact spelling.
// - Nothing is written through an existing entry: create_file only makes
//   new files, remove and rename act on the entry itself, so a hard link
//   is never a way to another file and a link never moves or loses what it
//   leads to.
// - Handles are owned by the caller that received them and closed with
//   close(); a folder handle stays valid while its folder is renamed.
// - Only regular files are opened as files: anything else (a FIFO, a
//   device, a socket) gives NotRegular without blocking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kt {

// An open host file or folder; opaque to the shared code.
using HostHandle = std::intptr_t;
inline constexpr HostHandle NO_HOST_HANDLE = -1;

enum class HostError : uint8_t {
    None,
    NotFound,    // no such name (or a folder on the way is missing)
    NotFolder,   // a folder was asked for and the name is something else
    IsLink,      // the name is a link, which is never followed
    NotRegular,  // a file was asked for and the name is no regular file
    Exists,      // the name to make is taken
    Denied,      // permissions, a read-only file system, a busy name
    NoSpace,     // the disk is full
    TooMany,     // the host ran out of handles
    Other,
};

enum class EntryKind : uint8_t { File,
                                 Folder,
                                 Link,
                                 Other };

struct HostEntry {
    EntryKind kind = EntryKind::Other;
    uint64_t size = 0;
    int64_t mtime = 0;       // seconds since 1970-01-01 UTC
    bool read_only = false;  // the owner may not write it
    // Identity: two entries with the same pair are the same file or folder.
    uint64_t volume = 0, object = 0;
};

// A moment in local time, as DOS stamps files with it.
struct HostTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct HostDiskSpace {
    uint64_t total = 0, available = 0;
};

enum class HostAccess : uint8_t { Read,
                                  Write,
                                  ReadWrite };

class HostFs {
public:
    virtual ~HostFs() = default;

    // A folder by its full host path, links followed (a drive's root, opened
    // once when it is mapped); `canonical` gets its absolute link-free path.
    virtual HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical) = 0;
    // The absolute link-free form of a host path; false when it does not
    // exist.
    virtual bool canonical(const std::string& path, std::string& out) = 0;

    virtual HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) = 0;
    virtual HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) = 0;
    virtual HostError stat(HostHandle handle, HostEntry& entry) = 0;
    // The names in an open folder (not "." and ".."), in the folder's own
    // order; null when it cannot be read. Good until the next call. A host
    // may keep the lists of folders it can watch, so that a name missing in
    // every spelling costs no scan.
    virtual const std::vector<std::string>* names(HostHandle folder) = 0;
    // True when what the host keeps about the open folder `dir` (the lists
    // of names()) shows no entry called `name` in any ASCII case; false when
    // it holds one or the host does not know. Asks the file system nothing:
    // a name about to be made in a folder the install fills costs no lookup.
    virtual bool known_absent(HostHandle dir, const std::string& name) {
        (void)dir;
        (void)name;
        return false;
    }
    // What a host keeps about its folders (lists, folders kept open) may
    // lag behind changes made since the last call of this; the shared code
    // calls it as every lookup begins. A host that keeps nothing does
    // nothing.
    virtual void take_changes() {}
    // True when what the host keeps shows, as of the last take_changes(),
    // that `name` in the open folder `dir` is the file create_file() made
    // there, closed since, with nothing done to it after its close (no
    // write, no change of its attributes, no removal, no other file moved
    // or made in its place): it holds what was written through that
    // handle. False when it is otherwise or the host does not know; the
    // caller then looks. Asks the file system nothing.
    virtual bool known_as_closed(HostHandle dir, const std::string& name) {
        (void)dir;
        (void)name;
        return false;
    }

    // Opens an existing regular file.
    virtual HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) = 0;
    // Makes a new regular file, open for reading and writing; Exists when
    // the name is taken, whatever takes it (a file, a folder, a link, even
    // one that leads nowhere). `read_only` marks the new file so. Replacing
    // a file is its removal first, the caller's choice.
    virtual HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) = 0;
    // A full disk gives a short `done` and NoSpace.
    virtual HostError read(HostHandle file, void* buffer, size_t count, size_t& done) = 0;
    virtual HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) = 0;
    // whence 0 start, 1 current, 2 end.
    virtual HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) = 0;
    virtual HostError truncate_here(HostHandle file) = 0;  // cuts at the current position
    // Closes a file or folder; a failure to write what was buffered shows.
    virtual HostError close(HostHandle handle) = 0;

    // Removes the file `name` (a link itself, never what it leads to).
    virtual HostError remove(HostHandle dir, const std::string& name) = 0;
    virtual HostError make_folder(HostHandle dir, const std::string& name) = 0;
    // Moves the entry `from` itself: a link moves as a link (a host that
    // could move only what it leads to refuses it with IsLink). Replaces
    // `to` when it names a file (atomically where the host can).
    virtual HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir,
                             const std::string& to) = 0;

    virtual bool disk_space(const std::string& folder, HostDiskSpace& out) = 0;
    virtual HostTime local_time(int64_t mtime) = 0;
};

// The file system of the host this program runs on.
std::shared_ptr<HostFs> make_host_fs();

// Owns one open handle; closes it at the end.
class OpenHandle {
public:
    OpenHandle(HostFs& fs, HostHandle h) : fs_(fs), handle_(h) {}
    ~OpenHandle() {
        if (handle_ != NO_HOST_HANDLE) fs_.close(handle_);
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    HostHandle get() const { return handle_; }

private:
    HostFs& fs_;
    HostHandle handle_;
};
using FolderRef = std::shared_ptr<const OpenHandle>;

}  // namespace kt
