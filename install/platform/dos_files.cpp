/*
 * Carries out DOS file calls on host files through POSIX descriptors. A path goes through
 * DosDrives first, and the host path that comes back is opened, removed, renamed or listed;
 * failures come back as DOS error numbers. Open files and the five standard devices share one
 * table of slots, and a DOS handle is the index into it. Directory searches are taken whole at
 * find_first and then handed out one match at a time, tied to the caller's block by an id. A
 * per-drive byte allowance is shared by write, which uses it up, and disk_free, which reports no
 * more than what is left of it.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"

namespace kt {

// One slot of the handle table. A default-made Handle is a free slot, so resetting to Handle{} is
// what releases one. `fd` is owned and meaningful only for File; `drive` is kept so that write can
// find the drive's byte allowance.
struct DosFiles::Handle {
    enum Kind { Closed,
                ConsoleIn,
                ConsoleOut,
                ConsoleErr,
                NullDevice,
                File } kind = Closed;
    int fd = -1;
    int drive = 0;
    bool readable = false, writable = false;
};

// A snapshot of the matches made by find_first, with the index of the next one to give out. Files
// created or removed while the program walks the search don't change what it sees.
struct DosFiles::Search {
    std::vector<DosFindData> matches;
    size_t next = 0;
};

namespace {

// Written to reserved[4] by find_first and checked by find_next, so a block that find_first did
// not fill is turned away before its id is used.
constexpr uint8_t SEARCH_MAGIC = 0x4B;
constexpr size_t SEARCHES_KEPT = 64;  // DOS never closes a search; keep the newest

// `otherwise` answers for any errno without a DOS counterpart here. EEXIST and EISDIR become
// access denied, the same answer the callers give when they find the obstacle themselves.
uint16_t errno_to_dos(int e, uint16_t otherwise) {
    switch (e) {
    case ENOENT:
        return DOSERR_FILE_NOT_FOUND;
    case ENOTDIR:
        return DOSERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return DOSERR_TOO_MANY_OPEN;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return DOSERR_ACCESS_DENIED;
    default:
        return otherwise;
    }
}

// Also true when access() fails for another reason, such as a missing file, so callers ask only
// once they know that the entry exists.
bool read_only(const std::string& host) { return access(host.c_str(), W_OK) != 0; }

// Splits at the last dot: "A.B.C" gives "A.B" and "C". Without a dot the extension is empty, which
// matters for patterns: "*" has an empty extension and so matches only names whose extension is
// empty, while "*.*" matches "README" too.
void split_name(const std::string& s, std::string& base, std::string& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string::npos) {
        base = s;
        ext.clear();
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

// ASCII letters only and independent of the locale; accented code page 437 letters compare as they
// are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool match_part(const std::string& pat, const std::string& s) {
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] == '*') return true;
        if (i >= s.size()) {
            if (pat[i] != '?') return false;
            continue;
        }
        if (pat[i] != '?' && upper(pat[i]) != upper(s[i])) return false;
    }
    return s.size() <= pat.size();
}

// Packs the local modification time into DOS form: 13:45:30 becomes 13<<11 | 45<<5 | 15 = 0x6DAF,
// and 15 March 2024 becomes 44<<9 | 3<<5 | 15 = 0x586F. Seconds are halved to fit five bits, so
// odd ones are rounded down.
void put_dos_time(const struct stat& st, DosFindData& f) {
    std::tm tm{};
    time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    // The year field has seven bits counted from 1980. Earlier times become midnight on 1 January
    // 1980, as a negative year would spill over the other bits; years after 2107 are held at 2107
    // with month and day kept.
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    if (tm.tm_year > 80 + 127) tm.tm_year = 80 + 127;
    f.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    f.date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// The find-first record of one host entry, when it matches the pattern and
// the attributes asked for.
std::optional<DosFindData> describe_entry(const std::string& folder, const std::string& host_name,
                                          const Drive& d, uint16_t attributes, const std::string& pattern) {
    // Leaves out "." and ".." along with hidden host files.
    if (host_name.empty() || host_name[0] == '.') return std::nullopt;  // not a DOS name
    std::string name = dos_name(host_name);
    if (!dos_pattern_match(pattern, name)) return std::nullopt;
    std::string host = folder + (folder == "/" ? "" : "/") + host_name;
    struct stat lst, st;
    if (lstat(host.c_str(), &lst) != 0) return std::nullopt;
    // For a link, `st` is replaced by the target's data, so type, size and time describe what it
    // points to. A link whose target is missing fails stat() and is not listed.
    st = lst;
    if (S_ISLNK(lst.st_mode)) {
        if (stat(host.c_str(), &st) != 0) return std::nullopt;
        // A link leading outside the drive is not listed.
        char buf[PATH_MAX];
        if (!realpath(host.c_str(), buf)) return std::nullopt;
        std::string target = buf;
        // The added "/" keeps a sibling out: with root "/a/dos", the target "/a/dos2/x" must not
        // count as inside. A root of "/" is handled apart because adding a slash would give "//",
        // which no target starts with.
        if (d.root != "/" && target != d.root && target.rfind(d.root + "/", 0) != 0) return std::nullopt;
    }
    bool is_dir = S_ISDIR(st.st_mode);
    // Directories are added to the files only when asked for; plain files are listed whatever the
    // attributes say.
    if (is_dir && !(attributes & DOS_ATTR_DIRECTORY)) return std::nullopt;
    if (!is_dir && !S_ISREG(st.st_mode)) return std::nullopt;
    DosFindData f{};
    f.attributes = is_dir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!is_dir && (d.cdrom || read_only(host))) f.attributes |= DOS_ATTR_READONLY;
    put_dos_time(st, f);
    // The DOS size field has 32 bits, so a file of 4 GiB or more shows 0xFFFFFFFF instead of a
    // wrapped, small size.
    f.size = is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.st_size, 0xFFFFFFFFu));
    std::memcpy(f.name, name.data(), std::min<size_t>(name.size(), 12));
    return f;
}

}  // namespace

// Base and extension are matched separately, so a '*' in the base does not run on into the
// extension.
bool dos_pattern_match(const std::string& pattern, const std::string& name) {
    std::string pb, pe, nb, ne;
    split_name(pattern, pb, pe);
    split_name(name, nb, ne);
    return match_part(pb, nb) && match_part(pe, ne);
}

// f_bavail counts the blocks open to unprivileged users, so space reserved for root is not
// offered. Both counts are in units of f_frsize, and are widened to 64 bits before multiplying.
// `out` is left alone on failure.
bool statvfs_disk_space(const std::string& folder, HostDiskSpace& out) {
    struct statvfs vfs;
    if (statvfs(folder.c_str(), &vfs) != 0) return false;
    out.total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    out.available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

// Fits byte counts into 16-bit cluster counts by doubling the cluster size until the total fits or
// 32768 bytes is reached. For 1 GiB, 16384-byte clusters would give 65536, still too many, so it
// ends with 32768 clusters of 64 sectors. Larger disks are capped at 65524 clusters, just under 2
// GiB, and free space is capped the same way.
DiskFree disk_free_figures(uint64_t total, uint64_t available) {
    constexpr uint64_t max_clusters = 65524;
    uint64_t bytes_per_cluster = 512;
    while (total / bytes_per_cluster > max_clusters && bytes_per_cluster < 32768) bytes_per_cluster *= 2;
    uint64_t total_clusters = std::min(total / bytes_per_cluster, max_clusters);
    uint64_t free_clusters = std::min(available / bytes_per_cluster, max_clusters);
    DiskFree f;
    f.sectors_per_cluster = static_cast<uint16_t>(bytes_per_cluster / 512);
    f.bytes_per_sector = 512;
    f.total_clusters = static_cast<uint16_t>(total_clusters);
    f.free_clusters = static_cast<uint16_t>(free_clusters);
    return f;
}

// Slots 0 to 4 are the standard handles a DOS program starts with. Space queries go to
// statvfs_disk_space through disk_space_.
DosFiles::DosFiles(DosDrives& drives) : drives_(drives), disk_space_(statvfs_disk_space) {
    handles_.resize(DOS_HANDLE_COUNT);
    handles_[0].kind = Handle::ConsoleIn;
    handles_[1].kind = Handle::ConsoleOut;
    handles_[2].kind = Handle::ConsoleErr;
    handles_[3].kind = Handle::NullDevice;  // AUX
    handles_[4].kind = Handle::NullDevice;  // PRN
    for (int i = 0; i < 5; ++i) handles_[i].readable = handles_[i].writable = true;
}

// Closes what the program left open, then writes out a carriage return that console_write may
// still be holding.
DosFiles::~DosFiles() {
    for (Handle& h : handles_)
        if (h.kind == Handle::File) ::close(h.fd);
    flush_console();
}

// The lowest free slot, as DOS hands them out. A program that closes handle 1 and then opens a
// file gets handle 1, if 0 is in use, and so redirects its output.
std::optional<int> DosFiles::free_slot() const {
    for (int i = 0; i < DOS_HANDLE_COUNT; ++i)
        if (handles_[i].kind == Handle::Closed) return i;
    return std::nullopt;
}

// Takes ownership of `fd`: it ends up in the table, or is closed here when no slot is free, so
// callers must not close it after an error.
uint16_t DosFiles::install(int fd, int drive, bool readable, bool writable, dos_handle* handle) {
    auto slot = free_slot();
    if (!slot) {
        ::close(fd);
        return DOSERR_TOO_MANY_OPEN;
    }
    handles_[*slot] = Handle{Handle::File, fd, drive, readable, writable};
    *handle = static_cast<dos_handle>(*slot);
    return 0;
}

// The common first step of create, remove and mkdir. It does not ask for the name to exist; each
// caller checks r.exists in its own way. A successful resolve means a mapped drive, which is why
// drive() is used without a null test.
uint16_t DosFiles::writable_target(const char* path, ResolvedPath& r) const {
    if (uint16_t err = drives_.resolve(path, r)) return err;
    if (drives_.drive(r.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    return 0;
}

uint16_t DosFiles::create(const char* path, uint16_t attributes, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    ResolvedPath r;
    if (uint16_t err = writable_target(path, r)) return err;
    if (r.exists && (r.is_dir || read_only(r.host))) return DOSERR_ACCESS_DENIED;
    // Must come before the open: O_CREAT | O_TRUNC would otherwise create the file or empty an
    // existing one, and only then would install find the table full.
    if (!free_slot()) return DOSERR_TOO_MANY_OPEN;
    int fd = ::open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_to_dos(errno, DOSERR_ACCESS_DENIED);
    // The write bits are cleared after opening, since permissions are checked at open time: this
    // handle can still fill the new file, while later opens for writing meet a read-only one.
    if (attributes & DOS_ATTR_READONLY) {
        struct stat st;
        if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & ~0222);
    }
    return install(fd, r.drive, true, true, handle);
}

uint16_t DosFiles::open(const char* path, uint8_t mode, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    // Only the low three bits choose the access; the sharing bits above them are dropped, so 0x42
    // opens like 2.
    uint8_t access_mode = mode & 7;
    if (access_mode > DOS_OPEN_READWRITE) return DOSERR_INVALID_ACCESS;
    ResolvedPath r;
    if (uint16_t err = drives_.resolve(path, r)) return err;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    if (r.is_dir) return DOSERR_ACCESS_DENIED;
    bool wants_write = access_mode != DOS_OPEN_READ;
    if (wants_write && drives_.drive(r.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    if (!free_slot()) return DOSERR_TOO_MANY_OPEN;
    int flags = access_mode == DOS_OPEN_READ ? O_RDONLY : access_mode == DOS_OPEN_WRITE ? O_WRONLY
                                                                                        : O_RDWR;
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno_to_dos(errno, DOSERR_ACCESS_DENIED);
    return install(fd, r.drive, access_mode != DOS_OPEN_WRITE, wants_write, handle);
}

uint16_t DosFiles::close(dos_handle handle) {
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    Handle& h = handles_[handle];
    if (h.kind == Handle::File) ::close(h.fd);
    // A carriage return held back for a following line feed would otherwise stay unwritten after
    // the program gives up its console handle.
    if (h.kind == Handle::ConsoleOut || h.kind == Handle::ConsoleErr) flush_console();
    h = Handle{};
    return 0;
}

// Repeats the host read until `count` bytes have arrived or the file ends, because the host may
// return fewer at a time. End of file is success with a short or zero count. An error after some
// bytes were read also gives a short count, so that those bytes are not lost.
uint16_t DosFiles::read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    if (done) *done = 0;
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    Handle& h = handles_[handle];
    if (!h.readable) return DOSERR_ACCESS_DENIED;
    if (h.kind != Handle::File) return 0;  // the console has no input here
    size_t got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (got < count) {
        ssize_t n = ::read(h.fd, out + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (got == 0) return DOSERR_ACCESS_DENIED;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (done) *done = static_cast<uint16_t>(got);
    return 0;
}

// Turns CR LF into LF and keeps a lone CR. A CR is held in pending_cr_ until the next byte is
// known, even across calls: "A\r" followed by "\nB" comes out as "A\nB", while "A\rB" is
// unchanged. The state is kept per descriptor (1 or 2), so output and error text don't disturb
// each other.
void DosFiles::console_write(int which, const uint8_t* data, size_t count) {
    // Lines end in CR LF on DOS and in LF on the host.
    std::string text;
    bool& cr = pending_cr_[which];
    for (size_t i = 0; i < count; ++i) {
        char c = static_cast<char>(data[i]);
        if (cr && c != '\n') text += '\r';
        cr = c == '\r';
        if (!cr) text += c;
    }
    std::string utf8 = cp437_to_utf8(text);
    size_t off = 0;
    while (off < utf8.size()) {
        ssize_t n = ::write(which, utf8.data() + off, utf8.size() - off);
        if (n < 0 && errno == EINTR) continue;
        // A failed console write drops the rest of the text; write() still reports the full count
        // to the program.
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
}

// Clears the mark before writing, so a second flush writes nothing more.
void DosFiles::flush_console() {
    for (int which : {1, 2})
        if (pending_cr_[which]) {
            pending_cr_[which] = false;
            ssize_t ignored = ::write(which, "\r", 1);
            (void)ignored;
        }
}

uint16_t DosFiles::write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
    if (done) *done = 0;
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    Handle& h = handles_[handle];
    if (!h.writable) return DOSERR_ACCESS_DENIED;
    const auto* in = static_cast<const uint8_t*>(buffer);
    switch (h.kind) {
    // Text written to the console's input handle appears on standard output, since in DOS both
    // name the same device.
    case Handle::ConsoleIn:
    case Handle::ConsoleOut:
        console_write(1, in, count);
        break;
    case Handle::ConsoleErr:
        console_write(2, in, count);
        break;
    case Handle::NullDevice:
        break;
    default:
        break;
    }
    if (h.kind != Handle::File) {
        if (done) *done = count;
        return 0;
    }
    // In DOS a write of zero bytes sets the file's length to the current position: at 100 in a
    // 300-byte file it cuts off the last 200, and beyond the end it extends the file.
    if (count == 0) {
        off_t pos = lseek(h.fd, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(h.fd, pos) != 0) return DOSERR_ACCESS_DENIED;
        return 0;
    }
    size_t allowed = count;
    // A drive without an entry in limits_ has no allowance to keep to. With 100 bytes left, a
    // write of 300 stores 100 and returns success with that short count, which is how DOS reports
    // a full disk; the next one stores 0.
    auto limit = limits_.find(h.drive);
    if (limit != limits_.end()) allowed = static_cast<size_t>(std::min<uint64_t>(allowed, limit->second));
    size_t put = 0;
    while (put < allowed) {
        ssize_t n = ::write(h.fd, in + put, allowed - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOSPC) break;  // a full disk: a short count
        if (n < 0) {
            if (put == 0) return DOSERR_ACCESS_DENIED;
            break;
        }
        if (n == 0) break;
        put += static_cast<size_t>(n);
    }
    // Charges only what reached the file. `put` cannot exceed the allowance, so the subtraction
    // does not wrap below zero.
    if (limit != limits_.end()) limit->second -= put;
    if (done) *done = static_cast<uint16_t>(put);
    return 0;
}

// Devices accept a seek and report position 0. Moving before the start of a file makes lseek fail
// and gives access denied, with the position unchanged; moving past the end is allowed.
uint16_t DosFiles::seek(dos_handle handle, int32_t offset, int whence, uint32_t* position) {
    if (position) *position = 0;
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    if (whence < 0 || whence > 2) return DOSERR_INVALID_FUNCTION;
    Handle& h = handles_[handle];
    if (h.kind != Handle::File) return 0;
    static constexpr int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = lseek(h.fd, offset, whences[whence]);
    if (pos < 0) return DOSERR_ACCESS_DENIED;
    if (position) *position = static_cast<uint32_t>(pos);
    return 0;
}

uint16_t DosFiles::remove(const char* path) {
    ResolvedPath r;
    if (uint16_t err = writable_target(path, r)) return err;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    // unlink() asks for write permission on the folder, not on the file, so without this test a
    // read-only file would be deleted.
    if (r.is_dir || read_only(r.host)) return DOSERR_ACCESS_DENIED;
    if (unlink(r.host.c_str()) != 0) return errno_to_dos(errno, DOSERR_ACCESS_DENIED);
    return 0;
}

uint16_t DosFiles::rename(const char* from, const char* to) {
    ResolvedPath a, b;
    if (uint16_t err = drives_.resolve(from, a)) return err;
    if (uint16_t err = drives_.resolve(to, b)) return err;
    if (a.drive != b.drive) return DOSERR_NOT_SAME_DEVICE;
    // One test is enough for both names, as they are on the same drive by now.
    if (drives_.drive(a.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    if (!a.exists) return DOSERR_FILE_NOT_FOUND;
    // POSIX rename() silently replaces an existing target, whereas DOS refuses, so the target has
    // to be checked beforehand.
    if (b.exists) {
        // Only a change of case of the same entry is allowed onto an existing name.
        struct stat sa, sb;
        if (stat(a.host.c_str(), &sa) != 0 || stat(b.host.c_str(), &sb) != 0 ||
            sa.st_ino != sb.st_ino || sa.st_dev != sb.st_dev)
            return DOSERR_ACCESS_DENIED;
        return 0;
    }
    if (::rename(a.host.c_str(), b.host.c_str()) != 0) return errno_to_dos(errno, DOSERR_ACCESS_DENIED);
    return 0;
}

uint16_t DosFiles::mkdir(const char* path) {
    ResolvedPath r;
    if (uint16_t err = writable_target(path, r)) return err;
    if (r.exists) return DOSERR_ACCESS_DENIED;
    if (::mkdir(r.host.c_str(), 0777) != 0) return errno_to_dos(errno, DOSERR_ACCESS_DENIED);
    return 0;
}

// Reads the folder once, keeps the matches sorted by name, and gives the first. The caller's block
// receives the search id in reserved[0..3] and the magic in reserved[4]; find_next needs both
// intact.
uint16_t DosFiles::find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    if (!found) return DOSERR_INVALID_FUNCTION;
    ResolvedPath r;
    if (uint16_t err = drives_.resolve(pattern, r, true)) return err;
    // There are no volume labels to find, so a search for the label alone ends at once.
    if (r.last.empty() || attributes == DOS_ATTR_VOLUME) return DOSERR_NO_MORE_FILES;
    const Drive* d = drives_.drive(r.drive);
    Search search;
    const std::vector<std::string>* names = drives_.folder_names(r.host);
    if (!names) return DOSERR_PATH_NOT_FOUND;
    for (const std::string& name : *names)
        if (auto f = describe_entry(r.host, name, *d, attributes, r.last)) search.matches.push_back(*f);
    std::sort(search.matches.begin(), search.matches.end(),
              [](const DosFindData& x, const DosFindData& y) { return std::strcmp(x.name, y.name) < 0; });
    uint32_t id = next_search_++;
    // Makes room before adding, so no more than SEARCHES_KEPT stay. Continuing a search that was
    // dropped answers "no more files".
    if (searches_.size() >= SEARCHES_KEPT) searches_.erase(searches_.begin());
    Search& kept = searches_[id] = std::move(search);
    std::memset(found, 0, sizeof *found);
    std::memcpy(found->reserved, &id, sizeof id);
    found->reserved[4] = SEARCH_MAGIC;
    return next_match(kept, found);
}

// Copies the visible fields one by one and leaves `reserved` alone; copying the whole record would
// wipe the id that the next call needs. The position is in the Search, so two copies of a caller's
// block advance the same search.
uint16_t DosFiles::next_match(Search& search, DosFindData* found) {
    if (search.next >= search.matches.size()) return DOSERR_NO_MORE_FILES;
    const DosFindData& f = search.matches[search.next++];
    found->attributes = f.attributes;
    found->time = f.time;
    found->date = f.date;
    found->size = f.size;
    std::memcpy(found->name, f.name, sizeof found->name);
    return 0;
}

uint16_t DosFiles::find_next(DosFindData* found) {
    if (!found || found->reserved[4] != SEARCH_MAGIC) return DOSERR_NO_MORE_FILES;
    uint32_t id;
    std::memcpy(&id, found->reserved, sizeof id);
    auto it = searches_.find(id);
    if (it == searches_.end()) return DOSERR_NO_MORE_FILES;
    return next_match(it->second, found);
}

// An unmapped drive gives an empty DiskFree, and a failed query counts as no space. A CD-ROM keeps
// its total but has nothing free. The allowance caps the free figure, so a program that checks the
// space first sees the limit that write will apply.
DiskFree DosFiles::disk_free(int drive) const {
    const Drive* d = drives_.drive(drive);
    if (!d) return DiskFree{};
    HostDiskSpace space;
    if (!disk_space_ || !disk_space_(d->root, space)) space = {};
    if (d->cdrom) space.available = 0;
    auto limit = limits_.find(drive);
    if (limit != limits_.end()) space.available = std::min(space.available, limit->second);
    return disk_free_figures(space.total, space.available);
}

}  // namespace kt
