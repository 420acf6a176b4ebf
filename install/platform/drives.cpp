#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The entry of host folder `dir` called `name` whatever its case; the exact
// spelling wins, then the upper-case one, then the first case-insensitive
// match in the folder's own order. `lst` gets the entry's lstat (st_mode 0
// when it vanished after the scan named it). A name the host holds in either
// spelling costs one lstat; only a name missing in both scans the folder.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name, struct stat& lst) {
    std::string prefix = dir == "/" ? dir : dir + "/";
    if (lstat((prefix + name).c_str(), &lst) == 0) return name;
    std::string up = upper(name);
    if (up != name && lstat((prefix + up).c_str(), &lst) == 0) return up;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> found;
    alignas(dirent64) char buf[32768];
    while (!found) {
        ssize_t n = getdents64(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n && !found;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            std::string entry = e->d_name;
            if (entry != "." && entry != ".." && same_ignoring_case(entry, name)) found = entry;
        }
    }
    ::close(fd);
    if (found && lstat((prefix + *found).c_str(), &lst) != 0) lst = {};
    return found;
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
            auto found = find_entry(host, cp437_to_utf8(name), lst);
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
