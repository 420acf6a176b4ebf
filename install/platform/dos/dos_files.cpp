#include "platform/dos/dos_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_names.h"

namespace kt {

struct DosFiles::Handle {
    enum Kind { Closed,
                ConsoleIn,
                ConsoleOut,
                ConsoleErr,
                NullDevice,
                File } kind = Closed;
    HostHandle file = NO_HOST_HANDLE;
    int drive = 0;
    bool readable = false, writable = false;
    // A CD-ROM's file is read ahead in large pieces: the disc cannot change
    // under the program, and its many small reads then cost no host call
    // each. `ahead` holds the bytes from `ahead_at` to `ahead_end` that the
    // host has given and the program has not yet read.
    std::unique_ptr<uint8_t[]> ahead;
    uint32_t ahead_at = 0, ahead_end = 0;
};

struct DosFiles::Search {
    uint32_t id = 0;  // none is 0
    std::vector<DosFindData> matches;
    size_t next = 0;
};

namespace {

constexpr uint8_t SEARCH_MAGIC = 0x4B;

uint16_t host_to_dos(HostError e, uint16_t otherwise) {
    switch (e) {
    case HostError::None:
        return 0;
    case HostError::NotFound:
        return DOSERR_FILE_NOT_FOUND;
    case HostError::NotFolder:
        return DOSERR_PATH_NOT_FOUND;
    case HostError::TooMany:
        return DOSERR_TOO_MANY_OPEN;
    case HostError::IsLink:
    case HostError::NotRegular:
    case HostError::Exists:
    case HostError::Denied:
        return DOSERR_ACCESS_DENIED;
    default:
        return otherwise;
    }
}

void split_name(std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

bool match_part(std::string_view pat, std::string_view s) {
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] == '*') return true;
        if (i >= s.size()) {
            if (pat[i] != '?') return false;
            continue;
        }
        if (pat[i] != '?' && ascii_upper(pat[i]) != ascii_upper(s[i])) return false;
    }
    return s.size() <= pat.size();
}

void put_dos_time(HostTime t, DosFindData& f) {
    if (t.year < 1980) t = HostTime{};
    if (t.year > 1980 + 127) t.year = 1980 + 127;
    f.time = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
    f.date = static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
}

// The find-first record of one host entry, when it matches the pattern and
// the attributes asked for. Links are not listed: they are never followed.
// Nor is a name DOS cannot be given whole: cut to fit, it would lead
// nowhere or to another file.
// `mtime` gets the entry's time, for the record's stamp.
std::optional<DosFindData> describe_entry(HostFs& fs, HostHandle folder, const std::string& host_name,
                                          const Drive& d, uint16_t attributes, const std::string& pattern,
                                          int64_t& mtime) {
    if (!fits_dos_name(host_name)) return std::nullopt;
    const std::string name = dos_name(host_name);
    if (!dos_pattern_match(pattern, name)) return std::nullopt;
    HostEntry e;
    if (fs.stat(folder, host_name, e) != HostError::None) return std::nullopt;
    bool is_dir = e.kind == EntryKind::Folder;
    if (is_dir && !(attributes & DOS_ATTR_DIRECTORY)) return std::nullopt;
    if (!is_dir && e.kind != EntryKind::File) return std::nullopt;
    DosFindData f{};
    f.attributes = is_dir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!is_dir && (d.cdrom || e.read_only)) f.attributes |= DOS_ATTR_READONLY;
    mtime = e.mtime;
    f.size = is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(e.size, 0xFFFFFFFFu));
    std::memcpy(f.name, name.data(), name.size());
    return f;
}

}  // namespace

bool dos_pattern_match(std::string_view pattern, std::string_view name) {
    std::string_view pb, pe, nb, ne;
    split_name(pattern, pb, pe);
    split_name(name, nb, ne);
    return match_part(pb, nb) && match_part(pe, ne);
}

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

DosFiles::DosFiles(DosDrives& drives)
    : drives_(drives), fs_(drives.fs()), disk_space_([&fs = fs_](const std::string& folder, HostDiskSpace& out) {
          return fs.disk_space(folder, out);
      }) {
    handles_.resize(DOS_HANDLE_COUNT);
    searches_.resize(SEARCHES_KEPT);
    handles_[0].kind = Handle::ConsoleIn;
    handles_[1].kind = Handle::ConsoleOut;
    handles_[2].kind = Handle::ConsoleErr;
    handles_[3].kind = Handle::NullDevice;  // AUX
    handles_[4].kind = Handle::NullDevice;  // PRN
    for (int i = 0; i < 5; ++i) handles_[i].readable = handles_[i].writable = true;
}

DosFiles::~DosFiles() {
    close_all();
    flush_console();
}

void DosFiles::close_all() {
    for (Handle& h : handles_)
        if (h.kind == Handle::File) {
            fs_.close(h.file);
            h = Handle{};
        }
}

std::optional<int> DosFiles::free_slot() const {
    for (int i = 0; i < DOS_HANDLE_COUNT; ++i)
        if (handles_[i].kind == Handle::Closed) return i;
    return std::nullopt;
}

uint16_t DosFiles::install(HostHandle file, int drive, bool readable, bool writable, dos_handle* handle) {
    auto slot = free_slot();
    if (!slot) {
        fs_.close(file);
        return DOSERR_TOO_MANY_OPEN;
    }
    handles_[*slot] = Handle{Handle::File, file, drive, readable, writable, nullptr, 0, 0};
    if (drives_.drive(drive)->cdrom && !writable) handles_[*slot].ahead = std::make_unique<uint8_t[]>(READ_AHEAD);
    *handle = static_cast<dos_handle>(*slot);
    return 0;
}

uint16_t DosFiles::writable_target(uint16_t found, const ResolvedPath& r) const {
    if (found) return found;
    if (drives_.drive(r.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    return 0;
}

namespace {
// The spelling the folder holds for a name its lookup found, so that a
// replaced file keeps its name where the host's lookup ignores case (a
// Windows volume finds "a.txt" as "A.TXT"), as DOS keeps the entry.
std::string held_spelling(HostFs& fs, HostHandle dir, const std::string& name) {
    const std::vector<std::string>* names = fs.names(dir);
    if (!names || std::find(names->begin(), names->end(), name) != names->end()) return name;
    for (const std::string& held : *names)
        if (same_dos_name(held, name)) return held;
    return name;
}
}  // namespace

uint16_t DosFiles::create(const char* path, uint16_t attributes, dos_handle* handle) {
    ResolvedPath r;
    const uint16_t found = handle ? drives_.resolve(path, r) : 0;
    return create(found, r, attributes, handle);
}

uint16_t DosFiles::create(uint16_t found, const ResolvedPath& r, uint16_t attributes, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    if (uint16_t err = writable_target(found, r)) return err;
    // Only a file DOS may write is replaced: a folder, a FIFO, a device and
    // a read-only file stay (a link never gets here: the lookup refused it).
    if (r.exists && (r.entry.kind != EntryKind::File || r.entry.read_only)) return DOSERR_ACCESS_DENIED;
    if (!free_slot()) return DOSERR_TOO_MANY_OPEN;
    // The old entry goes and a new file takes its name: an existing file is
    // never opened for writing, so a hard link is replaced as an entry and
    // the file it shares with another name stays as it was.
    const std::string name = r.exists ? held_spelling(fs_, r.folder->get(), r.name) : r.name;
    if (r.exists) {
        if (HostError err = fs_.remove(r.folder->get(), name); err != HostError::None && err != HostError::NotFound)
            return host_to_dos(err, DOSERR_ACCESS_DENIED);
    }
    HostHandle file = NO_HOST_HANDLE;
    if (HostError err = fs_.create_file(r.folder->get(), name, attributes & DOS_ATTR_READONLY, file);
        err != HostError::None)
        return host_to_dos(err, DOSERR_ACCESS_DENIED);
    return install(file, r.drive, true, true, handle);
}

uint16_t DosFiles::open(const char* path, uint8_t mode, dos_handle* handle) {
    ResolvedPath r;
    const uint16_t found = handle && (mode & 7) <= DOS_OPEN_READWRITE ? drives_.resolve(path, r) : 0;
    return open(found, r, mode, handle);
}

uint16_t DosFiles::open(uint16_t found, const ResolvedPath& r, uint8_t mode, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    uint8_t access_mode = mode & 7;
    if (access_mode > DOS_OPEN_READWRITE) return DOSERR_INVALID_ACCESS;
    if (found) return found;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    if (r.entry.kind != EntryKind::File) return DOSERR_ACCESS_DENIED;
    bool wants_write = access_mode != DOS_OPEN_READ;
    if (wants_write && (drives_.drive(r.drive)->cdrom || r.entry.read_only)) return DOSERR_ACCESS_DENIED;
    if (!free_slot()) return DOSERR_TOO_MANY_OPEN;
    HostAccess access = access_mode == DOS_OPEN_READ    ? HostAccess::Read
                        : access_mode == DOS_OPEN_WRITE ? HostAccess::Write
                                                        : HostAccess::ReadWrite;
    HostHandle file = NO_HOST_HANDLE;
    if (HostError err = fs_.open_file(r.folder->get(), r.name, access, file); err != HostError::None)
        return host_to_dos(err, DOSERR_ACCESS_DENIED);
    return install(file, r.drive, access_mode != DOS_OPEN_WRITE, wants_write, handle);
}

uint16_t DosFiles::close(dos_handle handle) {
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    Handle& h = handles_[handle];
    bool failed = h.kind == Handle::File && fs_.close(h.file) != HostError::None;
    if (h.kind == Handle::ConsoleOut || h.kind == Handle::ConsoleErr) flush_console();
    h = Handle{};
    return failed ? DOSERR_ACCESS_DENIED : 0;
}

uint16_t DosFiles::read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    if (done) *done = 0;
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    Handle& h = handles_[handle];
    if (!h.readable) return DOSERR_ACCESS_DENIED;
    if (h.kind != Handle::File) return 0;  // the console has no input here
    if (h.ahead) return read_ahead(h, static_cast<uint8_t*>(buffer), count, done);
    size_t got = 0;
    if (fs_.read(h.file, buffer, count, got) != HostError::None && got == 0) return DOSERR_ACCESS_DENIED;
    if (done) *done = static_cast<uint16_t>(got);
    return 0;
}

uint16_t DosFiles::read_ahead(Handle& h, uint8_t* buffer, uint16_t count, uint16_t* done) {
    size_t given = 0;
    while (given < count) {
        if (h.ahead_at == h.ahead_end) {
            size_t got = 0;
            HostError err = fs_.read(h.file, h.ahead.get(), READ_AHEAD, got);
            h.ahead_at = 0;
            h.ahead_end = static_cast<uint32_t>(got);
            if (got == 0) {
                if (err != HostError::None && given == 0) return DOSERR_ACCESS_DENIED;
                break;
            }
        }
        size_t n = std::min<size_t>(count - given, h.ahead_end - h.ahead_at);
        std::memcpy(buffer + given, h.ahead.get() + h.ahead_at, n);
        h.ahead_at += static_cast<uint32_t>(n);
        given += n;
    }
    if (done) *done = static_cast<uint16_t>(given);
    return 0;
}

void DosFiles::console_write(int which, const uint8_t* data, size_t count) {
    // The console is only a mirror: once the host refused its bytes (a
    // closed pipe, a full disk) it gets no more, and the program goes on.
    std::FILE* stream = which == 2 ? stderr : stdout;
    if (std::ferror(stream)) return;
    bool& cr = pending_cr_[which];
    // Through the C library's buffers: a line costs no system call of its
    // own, and the end of the program flushes them. Plain ASCII without a
    // CR is the same on the host.
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    if (!cr && bytes.find('\r') == std::string_view::npos && plain_ascii(bytes)) {
        std::fwrite(data, 1, count, stream);
        unflushed_ = true;
        return;
    }
    // Lines end in CR LF on DOS and in LF on the host.
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char c = static_cast<char>(data[i]);
        if (cr && c != '\n') text += '\r';
        cr = c == '\r';
        if (!cr) text += c;
    }
    std::string utf8 = cp437_to_utf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    unflushed_ = true;
}

void DosFiles::flush_console() {
    for (int which : {1, 2})
        if (pending_cr_[which]) {
            pending_cr_[which] = false;
            std::fputc('\r', which == 2 ? stderr : stdout);
            unflushed_ = true;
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
    if (count == 0) return fs_.truncate_here(h.file) == HostError::None ? 0 : DOSERR_ACCESS_DENIED;
    size_t allowed = count;
    auto limit = limits_.find(h.drive);
    if (limit != limits_.end()) allowed = static_cast<size_t>(std::min<uint64_t>(allowed, limit->second));
    size_t put = 0;
    HostError err = fs_.write(h.file, in, allowed, put);
    // A full disk gives a short count; another failure is an error when
    // nothing was written.
    if (err != HostError::None && err != HostError::NoSpace && put == 0) return DOSERR_ACCESS_DENIED;
    if (limit != limits_.end()) limit->second -= put;
    if (done) *done = static_cast<uint16_t>(put);
    return 0;
}

uint16_t DosFiles::seek(dos_handle handle, int32_t offset, int whence, uint32_t* position) {
    if (position) *position = 0;
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed)
        return DOSERR_INVALID_HANDLE;
    if (whence < 0 || whence > 2) return DOSERR_INVALID_FUNCTION;
    Handle& h = handles_[handle];
    if (h.kind != Handle::File) return 0;
    // The host stands past what was read ahead: a move from here is one
    // from the program's place, and the bytes ahead are read again after it.
    int64_t from_here = offset;
    if (whence == 1) from_here -= static_cast<int64_t>(h.ahead_end - h.ahead_at);
    uint64_t pos = 0;
    if (fs_.seek(h.file, from_here, whence, pos) != HostError::None) return DOSERR_ACCESS_DENIED;
    h.ahead_at = h.ahead_end = 0;
    if (position) *position = static_cast<uint32_t>(pos);
    return 0;
}

uint16_t DosFiles::remove(const char* path) {
    ResolvedPath r;
    const uint16_t found = drives_.resolve(path, r);
    return remove(found, r);
}

uint16_t DosFiles::remove(uint16_t found, const ResolvedPath& r) {
    if (uint16_t err = writable_target(found, r)) return err;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    if (r.entry.kind != EntryKind::File || r.entry.read_only) return DOSERR_ACCESS_DENIED;
    return host_to_dos(fs_.remove(r.folder->get(), r.name), DOSERR_ACCESS_DENIED);
}

uint16_t DosFiles::rename(const char* from, const char* to) {
    ResolvedPath a, b;
    const uint16_t found_from = drives_.resolve(from, a);
    const uint16_t found_to = found_from ? 0 : drives_.resolve(to, b);
    return rename(found_from, a, found_to, b);
}

uint16_t DosFiles::rename(uint16_t found_from, const ResolvedPath& a, uint16_t found_to, const ResolvedPath& b) {
    if (found_from) return found_from;
    if (found_to) return found_to;
    if (a.drive != b.drive) return DOSERR_NOT_SAME_DEVICE;
    if (drives_.drive(a.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    if (!a.exists) return DOSERR_FILE_NOT_FOUND;
    if (a.name.empty() || b.name.empty()) return DOSERR_ACCESS_DENIED;  // a drive's root
    if (b.exists) {
        // Only a change of case of the same entry is allowed onto an existing name.
        if (a.entry.volume != b.entry.volume || a.entry.object != b.entry.object) return DOSERR_ACCESS_DENIED;
        return 0;
    }
    return host_to_dos(fs_.rename(a.folder->get(), a.name, b.folder->get(), b.name), DOSERR_ACCESS_DENIED);
}

uint16_t DosFiles::mkdir(const char* path) {
    ResolvedPath r;
    const uint16_t found = drives_.resolve(path, r);
    return mkdir(found, r);
}

uint16_t DosFiles::mkdir(uint16_t found, const ResolvedPath& r) {
    if (uint16_t err = writable_target(found, r)) return err;
    if (r.exists) return DOSERR_ACCESS_DENIED;
    return host_to_dos(fs_.make_folder(r.folder->get(), r.name), DOSERR_ACCESS_DENIED);
}

uint16_t DosFiles::find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    if (!found) return DOSERR_INVALID_FUNCTION;
    ResolvedPath r;
    if (uint16_t err = drives_.resolve(pattern, r, true)) return err;
    if (r.last.empty() || attributes == DOS_ATTR_VOLUME) return DOSERR_NO_MORE_FILES;
    const Drive* d = drives_.drive(r.drive);
    const std::vector<std::string>* listed = fs_.names(r.folder->get());
    if (!listed) return DOSERR_PATH_NOT_FOUND;
    // The search takes the place of the oldest one kept.
    const uint32_t id = next_search_++;
    Search& search = searches_[id % SEARCHES_KEPT];
    search.id = id;
    search.matches.clear();
    search.next = 0;
    for (const std::string& name : *listed) {
        int64_t mtime = 0;
        if (auto f = describe_entry(fs_, r.folder->get(), name, *d, attributes, r.last, mtime)) {
            put_dos_time(local_time(mtime), *f);
            search.matches.push_back(*f);
        }
    }
    std::sort(search.matches.begin(), search.matches.end(),
              [](const DosFindData& x, const DosFindData& y) { return std::strcmp(x.name, y.name) < 0; });
    std::memset(found, 0, sizeof *found);
    std::memcpy(found->reserved, &id, sizeof id);
    found->reserved[4] = SEARCH_MAGIC;
    return next_match(search, found);
}

HostTime DosFiles::local_time(int64_t mtime) {
    if (!time_known_ || time_of_ != mtime) {
        time_ = fs_.local_time(mtime);
        time_of_ = mtime;
        time_known_ = true;
    }
    return time_;
}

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
    Search& search = searches_[id % SEARCHES_KEPT];
    if (search.id != id || id == 0) return DOSERR_NO_MORE_FILES;
    return next_match(search, found);
}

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
