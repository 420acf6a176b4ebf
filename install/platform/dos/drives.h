// DOS drive letters over host folders: the drive map, the current drive, each
// drive's current directory, and the translation of DOS paths to host paths.
//
// No DOS path reaches outside its drive's folder: ".." at the root stays at
// the root, '/' is read as '\', a host path written as a DOS path is read as
// names below the drive root. Every lookup starts at the drive's open root folder and
// goes one name at a time through the host file system (host_fs.h), so a
// folder swapped for a link between two calls is met, not followed: a link
// anywhere on a path is access denied. Existing names are found whatever their case; new names
// are made upper case. Names are code page 437 on the DOS side and UTF-8 on
// the host side.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/host/host_fs.h"

namespace kt {

inline constexpr int DRIVE_COUNT = 26;  // A: to Z:; C: to Z: can be mapped
inline constexpr size_t DOS_PATH_MAX = 127;
inline constexpr size_t DOS_CWD_MAX = 63;  // 47h's 64-byte buffer

struct Drive {
    std::string root;              // canonical absolute host folder
    FolderRef root_folder;         // the root, open since it was mapped
    bool cdrom = false;            // refuses every write
    std::vector<std::string> cwd;  // host names of the current directory below root
};

// A DOS path resolved on the host.
struct ResolvedPath {
    int drive = 0;                   // 0 = A:
    std::vector<std::string> parts;  // host names below the drive root
    std::string host;                // full host path (for messages)
    bool exists = false;             // the last name exists (always true for the root)
    bool is_dir = false;
    std::string last;  // the last component as written (DOS), for patterns
    // The open folder that holds the last name, and that name's host
    // spelling there (the name to create when it does not exist). For the
    // root, and for a pattern, `folder` is the folder itself and `name` "".
    FolderRef folder;
    std::string name;
    HostEntry entry;  // of the last name, when it exists
};

class DosDrives {
public:
    // Over the host's own file system unless given another.
    explicit DosDrives(std::shared_ptr<HostFs> fs = nullptr);
    DosDrives(const DosDrives&) = default;
    DosDrives(DosDrives&&) = default;
    // The drives given up close their folders through their own file system
    // before it goes (a member-wise assignment would free it first).
    DosDrives& operator=(DosDrives other) noexcept;
    HostFs& fs() const { return *fs_; }

    // Maps a drive (2 = C: .. 25 = Z:) to an existing host folder (a CD-ROM
    // also to a CD's image file, iso/cd_images.h); returns false (and leaves
    // the map alone) when there is none.
    bool map(int drive, const std::string& folder, bool cdrom);
    bool mapped(int drive) const;
    const Drive* drive(int number) const;
    int first_cdrom() const;   // -1 when none
    int first_mapped() const;  // -1 when none
    int last_mapped() const;

    int current() const { return current_; }
    bool select(int number);  // 0Eh; false for an unmapped drive

    // Resolves a DOS path. With `pattern` the last component is not looked up
    // (find-first names a pattern there). Returns 0 or a DOS error:
    // 3 path not found (also an unmapped drive or a bad name), 5 for a link
    // on the way or at the end.
    uint16_t resolve(const char* dos_path, ResolvedPath& out, bool pattern = false) const;
    // As resolve(), without first taking the changes the host noticed
    // (HostFs::take_changes): for each look-up after the first of a run that
    // changes nothing in between (the exit report's).
    uint16_t resolve_again(const char* dos_path, ResolvedPath& out, bool pattern = false) const;
    // The name `name` (one DOS name) in the folder of `folder`, an answer of
    // resolve() with `pattern`: what resolve_again() answers for the path of
    // both, without walking the folder's path again, for a caller that looks
    // at many names of one folder (the exit report's). `out` gets all but
    // `parts` and `host`.
    uint16_t resolve_name(const ResolvedPath& folder, std::string_view name, ResolvedPath& out) const;
    // True when the host shows the file `name` (one DOS name) in the folder
    // of `folder` as this file system's create made it there and closed it,
    // untouched since (HostFs::known_as_closed): resolve_name() would find
    // that file, holding what was written through its handle. Asks the host
    // nothing; false when it does not know.
    bool known_as_closed(const ResolvedPath& folder, std::string_view name) const;

    uint16_t chdir(const char* dos_path);  // 3Bh
    // 47h: the drive's directory without drive and leading backslash, upper
    // case; error 15 for an unmapped drive (`number` 0 = A:).
    uint16_t getcwd(int number, std::string& out) const;
    // "C:\DIR\SUB" (the root as "C:\").
    std::string current_directory() const;

    // The drive (most specific root) holding a host path, and the names below
    // its root; nullopt when the path lies on no mapped drive.
    std::optional<ResolvedPath> locate_host(const std::string& host_path) const;
    // Makes a host folder the current drive and directory when it lies on a
    // mapped drive; returns false otherwise.
    bool enter_host_folder(const std::string& host_path);

private:
    uint16_t resolve_path(const char* dos_path, ResolvedPath& out, bool pattern, bool take_changes) const;
    // The last name of a path, `given` (the host's spelling when `known`,
    // else DOS's; `name` its host form) in the open folder `dir`.
    uint16_t last_name(HostHandle dir, std::string_view given, bool known, std::string& name,
                       ResolvedPath& out) const;

    std::shared_ptr<HostFs> fs_;
    std::array<std::optional<Drive>, DRIVE_COUNT> drives_;
    int current_ = 2;
};

}  // namespace kt
