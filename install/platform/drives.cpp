#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace kt {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::optional<std::string> canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

// True when `path` is `root` or lies below it.
bool inside(const std::string& path, const std::string& root) {
    if (path == root) return true;
    if (root == "/") return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// Characters DOS refuses in a name.
bool valid_name(const std::string& name, bool wildcards) {
    if (name.empty()) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || std::strchr("\"+,/:;<=>[\\]|", c)) return false;
        if (!wildcards && (c == '*' || c == '?')) return false;
    }
    return true;
}

// Every name in the open folder `fd`, in its own order; false when it cannot
// be read.
bool read_names(int fd, std::vector<std::string>& names) {
    names.clear();
    alignas(dirent64) char buf[32768];
    for (;;) {
        ssize_t n = getdents64(fd, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        }
    }
}

// The entry of host folder `dir` called `name` whatever its case; the exact
// spelling wins, then the upper-case one, then the first case-insensitive
// match in the folder's own order. `lst` gets the entry's lstat (st_mode 0
// when it vanished after the folder named it). A name the host holds in
// either spelling costs one lstat; only a name missing in both needs the
// folder's names.
std::optional<std::string> find_entry(const DosDrives& drives, const std::string& dir, const struct stat* dir_st,
                                      const std::string& name, struct stat& lst) {
    std::string prefix = dir == "/" ? dir : dir + "/";
    if (lstat((prefix + name).c_str(), &lst) == 0) return name;
    std::string up = upper(name);
    if (up != name && lstat((prefix + up).c_str(), &lst) == 0) return up;
    const std::vector<std::string>* names = drives.folder_names(dir, dir_st);
    if (!names) return std::nullopt;
    for (const std::string& entry : *names)
        if (same_ignoring_case(entry, name)) {
            if (lstat((prefix + entry).c_str(), &lst) != 0) lst = {};
            return entry;
        }
    return std::nullopt;
}

// Follows the entry at `host` (its lstat `lst`): a link must end inside
// `root`, else DOS's access denied. `st` gets what the entry leads to; only a
// link costs more system calls.
uint16_t follow_entry(const std::string& host, const struct stat& lst, const std::string& root,
                      struct stat& st, bool& exists) {
    if (!S_ISLNK(lst.st_mode)) {
        st = lst;
        exists = lst.st_mode != 0;
        return 0;
    }
    auto target = canonical(host);
    if (!target || !inside(*target, root)) return DOSERR_ACCESS_DENIED;
    exists = stat(host.c_str(), &st) == 0;
    return 0;
}

// Names the components of a path textually, as DOS does: ".." undoes the
// previous name and stops at the root. A relative path starts with the
// current directory's host names; returns how many leading names are those.
size_t textual_names(const std::string& path, const std::vector<std::string>& cwd,
                     std::vector<std::string>& names) {
    size_t known = 0;
    bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    if (!absolute) {
        names = cwd;
        known = names.size();
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        std::string comp = path.substr(start, end - start);
        start = end + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            if (!names.empty()) names.pop_back();
            if (known > names.size()) known = names.size();
            continue;
        }
        names.push_back(comp);
    }
    return known;
}

}  // namespace

// Names of host folders already read. Each kept folder has an inotify watch;
// every notice is taken before an answer is given, so a kept list is what a
// fresh scan would show (a change the notices cannot describe exactly drops
// the folder, and the next question reads it again). Only local file systems
// are kept: a network or user-space one may change without a notice.
class FolderNames {
public:
    FolderNames() : notices_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderNames() {
        if (notices_ >= 0) ::close(notices_);
    }
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    const std::vector<std::string>* names(const std::string& host, const struct stat* st) {
        struct stat own;
        if (!st) {
            if (stat(host.c_str(), &own) != 0) return nullptr;
            st = &own;
        }
        take_notices();
        for (Folder& f : folders_)
            if (f.dev == st->st_dev && f.ino == st->st_ino) {
                f.used = ++clock_;
                return &f.names;
            }
        return read_folder(host, *st);
    }

private:
    struct Folder {
        dev_t dev;
        ino_t ino;
        int watch;
        uint64_t used;
        std::vector<std::string> names;
    };
    static constexpr size_t FOLDERS_KEPT = 128;
    static constexpr uint32_t WATCHED = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

    static bool local(int fd) {
        struct statfs fs;
        if (fstatfs(fd, &fs) != 0) return false;
        switch (static_cast<uint32_t>(fs.f_type)) {
        case 0xEF53u:      // ext2, ext3, ext4
        case 0x01021994u:  // tmpfs
        case 0x9123683Eu:  // btrfs
        case 0x58465342u:  // xfs
            return true;
        default:
            return false;
        }
    }

    const std::vector<std::string>* read_folder(const std::string& host, const struct stat& st) {
        int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat opened;
        int watch = -1;
        // The watch is set on the folder actually opened, before it is read:
        // a change during the read shows in the list, in a notice, or both.
        if (notices_ >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
            local(fd))
            watch = inotify_add_watch(notices_, ("/proc/self/fd/" + std::to_string(fd)).c_str(), WATCHED);
        bool read = read_names(fd, scratch_);
        ::close(fd);
        if (!read) {
            if (watch >= 0) inotify_rm_watch(notices_, watch);
            return nullptr;
        }
        if (watch < 0) return &scratch_;
        if (folders_.size() >= FOLDERS_KEPT) {
            auto oldest = std::min_element(folders_.begin(), folders_.end(),
                                           [](const Folder& a, const Folder& b) { return a.used < b.used; });
            drop(static_cast<size_t>(oldest - folders_.begin()), true);
        }
        folders_.push_back(Folder{st.st_dev, st.st_ino, watch, ++clock_, std::move(scratch_)});
        scratch_.clear();
        return &folders_.back().names;
    }

    void drop(size_t at, bool unwatch) {
        if (unwatch) inotify_rm_watch(notices_, folders_[at].watch);
        folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void take_notices() {
        if (notices_ < 0 || folders_.empty()) return;
        alignas(inotify_event) char buf[16384];
        for (;;) {
            ssize_t n = ::read(notices_, buf, sizeof buf);
            if (n <= 0) return;  // EAGAIN: every notice taken
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                notice(*e);
            }
            // A read that left room for one more notice emptied the queue.
            if (static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) return;
        }
    }

    void notice(const inotify_event& e) {
        if (e.mask & IN_Q_OVERFLOW) {
            while (!folders_.empty()) drop(folders_.size() - 1, true);
            return;
        }
        size_t at = 0;
        while (at < folders_.size() && folders_[at].watch != e.wd) ++at;
        if (at == folders_.size()) return;
        if (e.mask & (IN_IGNORED | IN_DELETE_SELF)) {
            drop(at, !(e.mask & IN_IGNORED));
            return;
        }
        if (e.len == 0) return;
        std::string name = e.name;  // the kernel pads it with NULs
        std::vector<std::string>& names = folders_[at].names;
        auto same = std::find(names.begin(), names.end(), name);
        bool added = e.mask & (IN_CREATE | IN_MOVED_TO);
        if (added == (same != names.end())) return;  // already known either way
        // Another spelling of the same name: which one a scan meets first is
        // the folder's business, so read it again.
        for (const std::string& other : names)
            if (other != name && same_ignoring_case(other, name)) {
                drop(at, true);
                return;
            }
        if (added)
            names.push_back(name);
        else
            names.erase(same);
    }

    int notices_;
    uint64_t clock_ = 0;
    std::vector<Folder> folders_;
    std::vector<std::string> scratch_;  // the answer for a folder not kept
};

std::string dos_name(const std::string& host_name) { return upper(utf8_to_cp437(host_name)); }

bool DosDrives::map(int number, const std::string& folder, bool cdrom) {
    if (number < 2 || number >= DRIVE_COUNT) return false;
    auto root = canonical(folder);
    struct stat st;
    if (!root || stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    drives_[number] = Drive{*root, cdrom, {}};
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
    if (!dos_path) return DOSERR_PATH_NOT_FOUND;
    std::string path = dos_path;
    if (path.empty() || path.size() > DOS_PATH_MAX) return DOSERR_PATH_NOT_FOUND;
    int number = current_;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path[0]);
        if (letter < 'A' || letter > 'Z') return DOSERR_PATH_NOT_FOUND;
        number = letter - 'A';
        path.erase(0, 2);
    }
    const Drive* d = drive(number);
    if (!d) return DOSERR_PATH_NOT_FOUND;

    std::vector<std::string> names;
    size_t known = textual_names(path, d->cwd, names);
    out = ResolvedPath{};
    out.drive = number;
    std::string host = d->root;
    auto below = [&host](const std::string& name) { return host == "/" ? "/" + name : host + "/" + name; };
    struct stat dir_st {};  // of `host` once past the root
    for (size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        std::string name = names[i];
        struct stat lst;
        if (i >= known) {
            if (!valid_name(name, pattern && last)) return DOSERR_PATH_NOT_FOUND;
            if (last && pattern) {
                // `host` is the folder to search, `last` the pattern.
                out.last = name;
                out.host = host;
                out.exists = out.is_dir = true;
                return 0;
            }
            auto found = find_entry(*this, host, i > 0 ? &dir_st : nullptr, cp437_to_utf8(name), lst);
            if (!found) {
                if (!last) return DOSERR_PATH_NOT_FOUND;
                out.parts.push_back(upper(cp437_to_utf8(name)));
                out.host = below(out.parts.back());
                out.last = name;
                return 0;
            }
            name = *found;
        } else if (lstat(below(name).c_str(), &lst) != 0) {
            lst = {};
        }
        std::string next = below(name);
        struct stat st;
        bool exists = false;
        if (uint16_t err = follow_entry(next, lst, d->root, st, exists)) return err;
        if (!last && (!exists || !S_ISDIR(st.st_mode))) return DOSERR_PATH_NOT_FOUND;
        out.parts.push_back(name);
        host = next;
        dir_st = st;
        if (last) {
            out.exists = exists;
            out.is_dir = exists && S_ISDIR(st.st_mode);
            out.last = dos_name(name);
        }
    }
    if (names.empty()) out.exists = out.is_dir = true;
    out.host = host;
    return 0;
}

const std::vector<std::string>* DosDrives::folder_names(const std::string& host, const struct stat* st) const {
    if (!folders_) folders_ = std::make_shared<FolderNames>();
    return folders_->names(host, st);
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
    auto path = canonical(host_path);
    if (!path) return std::nullopt;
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
    std::string rest = path->substr(root == "/" ? 1 : root.size());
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
