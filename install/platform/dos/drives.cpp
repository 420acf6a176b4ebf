#include "platform/dos/drives.h"

#include <algorithm>
#include <string_view>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/iso/cd_images.h"
#include "platform/pc.h"

namespace kt {
namespace {

// True when `path` is `root` or lies below it. Canonical host paths use
// '/'; a root that ends in it is a file system's root ("/", or "C:/" on
// Windows).
bool inside(const std::string& path, const std::string& root) {
    if (path == root) return true;
    if (!root.empty() && root.back() == '/') return path.compare(0, root.size(), root) == 0;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// The first name in the folder's own order that equals `name` whatever its
// case; only asked once both the exact and the upper-case spelling failed.
std::optional<std::string> listed_spelling(HostFs& fs, HostHandle dir, const std::string& name) {
    const std::vector<std::string>* names = fs.names(dir);
    if (!names) return std::nullopt;
    for (const std::string& entry : *names)
        if (same_dos_name(entry, name)) return entry;
    return std::nullopt;
}

// The entry of folder `dir` called `name` whatever its case; the exact
// spelling wins, then the upper-case one, then the first case-insensitive
// match in the folder's own order. A name the host holds in either spelling
// costs one stat; only a name missing in both needs the folder's names, and
// a name the host's kept list of them lacks costs nothing.
std::optional<std::string> find_entry(HostFs& fs, HostHandle dir, const std::string& name, HostEntry& entry) {
    if (fs.known_absent(dir, name)) return std::nullopt;
    if (fs.stat(dir, name, entry) == HostError::None) return name;
    std::string up = ascii_upper(name);
    if (up != name && fs.stat(dir, up, entry) == HostError::None) return up;
    auto listed = listed_spelling(fs, dir, name);
    if (listed && fs.stat(dir, *listed, entry) != HostError::None) return std::nullopt;  // gone meanwhile
    return listed;
}

// Opens the folder of `dir` called `name` whatever its case, in the same
// order as find_entry; `found` gets the spelling. Returns 0, 3 (missing or
// no folder) or 5 (a link).
uint16_t open_folder(HostFs& fs, HostHandle dir, const std::string& name, std::string& found, HostHandle& out) {
    auto answer = [&](HostError err, const std::string& spelling) -> int {
        if (err == HostError::None) {
            found = spelling;
            return 0;
        }
        if (err == HostError::IsLink) return DOSERR_ACCESS_DENIED;
        return err == HostError::NotFound ? -1 : int{DOSERR_PATH_NOT_FOUND};
    };
    int r = answer(fs.open_folder(dir, name, out), name);
    if (r >= 0) return static_cast<uint16_t>(r);
    std::string up = ascii_upper(name);
    if (up != name && (r = answer(fs.open_folder(dir, up, out), up)) >= 0) return static_cast<uint16_t>(r);
    auto listed = listed_spelling(fs, dir, name);
    if (!listed) return DOSERR_PATH_NOT_FOUND;
    r = answer(fs.open_folder(dir, *listed, out), *listed);
    return r < 0 ? uint16_t{DOSERR_PATH_NOT_FOUND} : static_cast<uint16_t>(r);
}

// A path has at most this many names: each takes a character and a
// separator of its 127, and the current directory's fit in 64 bytes.
constexpr size_t PATH_NAMES_MAX = DOS_PATH_MAX / 2 + 1 + DOS_CWD_MAX / 2 + 1;

// The names of a path, named textually as DOS does: ".." undoes the
// previous name and stops at the root. A relative path starts with the
// current directory's host names; `known` counts how many leading names are
// those. The views point into the path and the drive's current directory.
struct PathNames {
    // Left unset beyond `count`: a lookup fills only what the path names.
    struct Name {
        const char* data;
        size_t size;
    };
    Name names[PATH_NAMES_MAX];
    size_t count = 0, known = 0;
    std::string_view operator[](size_t i) const { return {names[i].data, names[i].size}; }
    bool add(std::string_view name) {
        if (count == PATH_NAMES_MAX) return false;
        names[count++] = Name{name.data(), name.size()};
        return true;
    }
};

// False when the path holds more names than any DOS path can.
bool textual_names(std::string_view path, const std::vector<std::string>& cwd, PathNames& out) {
    out.count = out.known = 0;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        for (const std::string& name : cwd)
            if (!out.add(name)) return false;
        out.known = out.count;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view comp = path.substr(start, end - start);
        start = end + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            if (out.count > 0) --out.count;
            if (out.known > out.count) out.known = out.count;
            continue;
        }
        if (!out.add(comp)) return false;
    }
    return true;
}

// The folder a lookup has reached: the drive's root, or one it opened on
// its way, closed when the lookup moves past it or gives up.
class WalkedFolder {
public:
    WalkedFolder(HostFs& fs, const FolderRef& root) : fs_(fs), root_(root) {}
    ~WalkedFolder() {
        if (opened_ != NO_HOST_HANDLE) fs_.close(opened_);
    }
    WalkedFolder(const WalkedFolder&) = delete;
    WalkedFolder& operator=(const WalkedFolder&) = delete;
    HostHandle get() const { return opened_ != NO_HOST_HANDLE ? opened_ : root_->get(); }
    void enter(HostHandle next) {
        if (opened_ != NO_HOST_HANDLE) fs_.close(opened_);
        opened_ = next;
    }
    // The folder as the lookup's answer keeps it.
    FolderRef keep() {
        if (opened_ == NO_HOST_HANDLE) return root_;
        auto ref = std::make_shared<const OpenHandle>(fs_, opened_);
        opened_ = NO_HOST_HANDLE;
        return ref;
    }

private:
    HostFs& fs_;
    const FolderRef& root_;
    HostHandle opened_ = NO_HOST_HANDLE;
};

}  // namespace

DosDrives::DosDrives(std::shared_ptr<HostFs> fs) : fs_(fs ? std::move(fs) : with_cd_images(make_host_fs())) {}

DosDrives& DosDrives::operator=(DosDrives other) noexcept {
    std::swap(fs_, other.fs_);
    std::swap(drives_, other.drives_);
    std::swap(current_, other.current_);
    return *this;  // `other` ends with the old drives, then their file system
}

bool DosDrives::map(int number, const std::string& folder, bool cdrom) {
    if (number < 2 || number >= DRIVE_COUNT) return false;
    std::string root;
    HostHandle handle = NO_HOST_HANDLE;
    HostError err = fs_->open_root(folder, handle, root);
    // A CD-ROM's "folder" may be the CD's image file.
    if (err == HostError::NotFolder && cdrom) err = open_cd_image(*fs_, folder, handle, root);
    if (err != HostError::None) return false;
    drives_[number] = Drive{root, std::make_shared<const OpenHandle>(*fs_, handle), cdrom, {}};
    if (!mapped(current_)) current_ = first_mapped();
    return true;
}

bool DosDrives::mapped(int number) const {
    return number >= 0 && number < DRIVE_COUNT && drives_[number].has_value();
}

const Drive* DosDrives::drive(int number) const {
    return mapped(number) ? &*drives_[number] : nullptr;
}

int DosDrives::first_cdrom() const {
    for (int d = 0; d < DRIVE_COUNT; ++d)
        if (mapped(d) && drives_[d]->cdrom) return d;
    return -1;
}

int DosDrives::first_mapped() const {
    for (int d = 0; d < DRIVE_COUNT; ++d)
        if (mapped(d)) return d;
    return -1;
}

int DosDrives::last_mapped() const {
    for (int d = DRIVE_COUNT - 1; d >= 0; --d)
        if (mapped(d)) return d;
    return -1;
}

bool DosDrives::select(int number) {
    if (!mapped(number)) return false;
    current_ = number;
    return true;
}

uint16_t DosDrives::resolve(const char* dos_path, ResolvedPath& out, bool pattern) const {
    return resolve_path(dos_path, out, pattern, true);
}

uint16_t DosDrives::resolve_again(const char* dos_path, ResolvedPath& out, bool pattern) const {
    return resolve_path(dos_path, out, pattern, false);
}

uint16_t DosDrives::resolve_path(const char* dos_path, ResolvedPath& out, bool pattern, bool take_changes) const {
    if (!dos_path) return DOSERR_PATH_NOT_FOUND;
    std::string_view path = dos_path;
    if (path.empty() || path.size() > DOS_PATH_MAX) return DOSERR_PATH_NOT_FOUND;
    int number = current_;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = ascii_upper(path[0]);
        if (letter < 'A' || letter > 'Z') return DOSERR_PATH_NOT_FOUND;
        number = letter - 'A';
        path.remove_prefix(2);
    }
    const Drive* d = drive(number);
    if (!d) return DOSERR_PATH_NOT_FOUND;
    if (take_changes) fs_->take_changes();

    PathNames names;
    if (!textual_names(path, d->cwd, names)) return DOSERR_PATH_NOT_FOUND;
    out = ResolvedPath{};
    out.drive = number;
    out.exists = out.is_dir = true;  // the root, until a name follows
    out.parts.reserve(names.count);
    std::string& host = out.host;
    host.reserve(d->root.size() + 1 + 2 * DOS_PATH_MAX);
    host = d->root;
    auto below = [&host](const std::string& name) {
        if (host.back() != '/') host += '/';
        host += name;
    };
    WalkedFolder at(*fs_, d->root_folder);
    std::string name;
    for (size_t i = 0; i < names.count; ++i) {
        const bool last = i + 1 == names.count, known = i < names.known;
        const std::string_view given = names[i];
        if (!known) {
            if (!valid_dos_characters(given, pattern && last)) return DOSERR_PATH_NOT_FOUND;
            if (last && pattern) {
                // `folder` is the folder to search, `last` the pattern.
                out.last = given;
                out.folder = at.keep();
                return 0;
            }
        }
        if (known || plain_ascii(given))
            name = given;
        else
            name = cp437_to_utf8(given);
        if (!last) {
            HostHandle next = NO_HOST_HANDLE;
            std::string spelling;
            if (known) {
                // The current directory's names are the host's own spelling.
                HostError err = fs_->open_folder(at.get(), name, next);
                if (err == HostError::IsLink) return DOSERR_ACCESS_DENIED;
                if (err != HostError::None) return DOSERR_PATH_NOT_FOUND;
                spelling = name;
            } else if (uint16_t err = open_folder(*fs_, at.get(), name, spelling, next)) {
                return err;
            }
            at.enter(next);
            below(spelling);
            out.parts.push_back(std::move(spelling));
            continue;
        }
        out.folder = at.keep();
        if (uint16_t err = last_name(out.folder->get(), given, known, name, out)) return err;
        below(out.name);
        out.parts.push_back(out.name);
    }
    if (!out.folder) out.folder = at.keep();
    return 0;
}

uint16_t DosDrives::last_name(HostHandle dir, std::string_view given, bool known, std::string& name,
                              ResolvedPath& out) const {
    HostEntry entry;
    std::optional<std::string> found;
    if (known)
        found = fs_->stat(dir, name, entry) == HostError::None ? std::optional(name) : std::nullopt;
    else
        found = find_entry(*fs_, dir, name, entry);
    if (!found) {
        out.last = given;
        out.name = ascii_upper(std::move(name));
        out.exists = out.is_dir = false;
        return 0;
    }
    if (entry.kind == EntryKind::Link) return DOSERR_ACCESS_DENIED;
    out.name = std::move(*found);
    out.entry = entry;
    out.exists = true;
    out.is_dir = entry.kind == EntryKind::Folder;
    out.last = dos_name(out.name);
    return 0;
}

namespace {

// The host form of one DOS name; false for one no lookup takes.
bool host_name_of(std::string_view name, std::string& host_name) {
    if (!valid_dos_characters(name, false) || name == "." || name == "..") return false;
    host_name = plain_ascii(name) ? std::string(name) : cp437_to_utf8(name);
    return true;
}

}  // namespace

uint16_t DosDrives::resolve_name(const ResolvedPath& folder, std::string_view name, ResolvedPath& out) const {
    out = ResolvedPath{};
    out.drive = folder.drive;
    out.folder = folder.folder;
    std::string host_name;
    if (!host_name_of(name, host_name)) return DOSERR_PATH_NOT_FOUND;
    return last_name(folder.folder->get(), name, false, host_name, out);
}

bool DosDrives::known_as_closed(const ResolvedPath& folder, std::string_view name) const {
    std::string host_name;
    return folder.folder && host_name_of(name, host_name) && fs_->known_as_closed(folder.folder->get(), host_name);
}

uint16_t DosDrives::chdir(const char* dos_path) {
    ResolvedPath r;
    if (uint16_t err = resolve(dos_path, r)) return err;
    if (!r.exists || !r.is_dir) return DOSERR_PATH_NOT_FOUND;
    size_t length = 0;
    for (const std::string& p : r.parts) length += dos_name(p).size() + 1;
    if (length > DOS_CWD_MAX) return DOSERR_PATH_NOT_FOUND;
    drives_[r.drive]->cwd = r.parts;
    return 0;
}

uint16_t DosDrives::getcwd(int number, std::string& out) const {
    const Drive* d = drive(number);
    if (!d) return DOSERR_INVALID_DRIVE;
    out.clear();
    for (const std::string& p : d->cwd) {
        if (!out.empty()) out += '\\';
        out += dos_name(p);
    }
    return 0;
}

std::string DosDrives::current_directory() const {
    std::string dir;
    if (getcwd(current_, dir) != 0) return "";
    return std::string(1, static_cast<char>('A' + current_)) + ":\\" + dir;
}

std::optional<ResolvedPath> DosDrives::locate_host(const std::string& host_path) const {
    std::optional<std::string> path{std::string()};
    if (!fs_->canonical(host_path, *path)) return std::nullopt;
    int best = -1;
    for (int n = 0; n < DRIVE_COUNT; ++n)
        if (mapped(n) && inside(*path, drives_[n]->root) &&
            (best < 0 || drives_[n]->root.size() > drives_[best]->root.size()))
            best = n;
    if (best < 0) return std::nullopt;
    ResolvedPath r;
    r.drive = best;
    r.host = *path;
    const std::string& root = drives_[best]->root;
    std::string rest = path->substr(root.size());
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) r.parts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    r.exists = true;
    return r;
}

bool DosDrives::enter_host_folder(const std::string& host_path) {
    auto r = locate_host(host_path);
    if (!r) return false;
    size_t length = 0;
    for (const std::string& p : r->parts) length += dos_name(p).size() + 1;
    if (length > DOS_CWD_MAX) return false;
    drives_[r->drive]->cwd = r->parts;
    current_ = r->drive;
    return true;
}

}  // namespace kt
