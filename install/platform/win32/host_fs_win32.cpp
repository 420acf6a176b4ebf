// The host file system on Windows, through the ANSI file functions that
// Windows 98 and NT 4 both have. Win32 has no calls relative to an open
// folder, so a folder handle here is the folder's full path, checked name
// by name as it was opened; a reparse point (a symbolic link or junction)
// is never entered or opened. Host paths are UTF-8 to the shared code and
// use '/' as the separator there ("C:/GAMES"), the ANSI code page and '\'
// towards Windows.
//
// Windows' own lookup is kinder than DOS's rules: it matches a name in any
// case, through a file's short 8.3 alias, and (under Wine) acts on what a
// Unix link leads to while showing the link as a plain file. So every name
// is looked up first and taken only when its own spelling is the one asked
// for (same_dos_name), and a file whose final path is not its own place
// counts as a link.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/host/host_fs.h"
#include "platform/win32/win32.h"

namespace kt::win32 {
namespace {

// Win32 error codes as the seam's errors. Windows kept DOS's numbers for
// the old ones, but the seam speaks its own terms.
HostError from_win32(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return HostError::NotFound;
    case ERROR_DIRECTORY:
        return HostError::NotFolder;
    case ERROR_TOO_MANY_OPEN_FILES:
        return HostError::TooMany;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
        return HostError::Denied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
        return HostError::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return HostError::NoSpace;
    default:
        return HostError::Other;
    }
}

HostError last_error() { return from_win32(GetLastError()); }

// The shared code's form of a path and Windows' own.
std::string to_shared(const std::string& ansi) {
    std::string s = ansi_to_utf8(ansi);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string to_windows(const std::string& utf8) {
    std::string s = utf8_to_ansi(utf8);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string below(const std::string& folder, const std::string& name) {
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Seconds since 1970 from a FILETIME (100 ns units since 1601).
int64_t unix_seconds(const FILETIME& t) {
    const uint64_t ticks = uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
    constexpr uint64_t EPOCH = 116444736000000000ull;
    return ticks < EPOCH ? 0 : static_cast<int64_t>((ticks - EPOCH) / 10000000ull);
}

// A stable number for a full path, case folded (NTFS and FAT are case
// insensitive): the identity of a name, as FindFirstFile gives no file ID.
uint64_t path_identity(const std::string& ansi) {
    uint64_t h = 14695981039346656037ull;
    for (char c : ansi) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    return h;
}

HostEntry entry_of(const WIN32_FIND_DATAA& f, const std::string& full) {
    HostEntry e;
    e.kind = (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link
             : (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::Folder
                                                                 : EntryKind::File;
    e.size = uint64_t{f.nFileSizeHigh} << 32 | f.nFileSizeLow;
    e.mtime = unix_seconds(f.ftLastWriteTime);
    e.read_only = f.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    e.volume = path_identity(full.substr(0, 2));
    e.object = path_identity(full);
    return e;
}

// The entry a full path names as Windows finds it, with its own spelling;
// false when there is none. FindFirstFile also matches wildcards, which no
// name the shared code passes here holds.
bool find(const std::string& full, WIN32_FIND_DATAA& found) {
    if (full.find_first_of("*?") != std::string::npos) return false;
    HANDLE h = FindFirstFileA(full.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

// What a name in a folder leads to under the DOS rule: nothing, the entry
// of that very name, or another entry that Windows matched through an
// alias or its own case folding (which DOS must not reach by that name).
enum class Match { None,
                   Own,
                   Other };

Match find_named(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& found) {
    if (!find(below(folder, utf8_to_ansi(name)), found)) return Match::None;
    return same_dos_name(ansi_to_utf8(found.cFileName), name) ? Match::Own : Match::Other;
}

// GetFinalPathNameByHandleA where Windows has it (Vista and later, and
// Wine); before Vista Windows has no links to files either.
using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
FinalPathFn final_path_call() {
    static const auto fn = optional_function_as<FinalPathFn>("kernel32.dll", "GetFinalPathNameByHandleA");
    return fn;
}

// The path Windows reaches through an open handle, every link resolved,
// without the "\\?\" prefix; false when it cannot tell.
bool final_path(HANDLE h, std::string& out) {
    char buf[2 * MAX_PATH + 8];
    const FinalPathFn fn = final_path_call();
    const DWORD n = fn ? fn(h, buf, sizeof buf, 0) : 0;
    if (n == 0 || n >= sizeof buf) return false;
    out.assign(buf, n);
    if (out.rfind("\\\\?\\", 0) == 0) out.erase(0, 4);
    return true;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Open {
    Open(bool is_folder, std::string full, HANDLE h) : folder(is_folder), path(std::move(full)), file(h) {}
    bool folder;
    std::string path;  // ANSI, '\' separators; a folder's is its handle
    HANDLE file;
    // A folder's final path, asked for once: "" until asked or unknown.
    std::string final;
    bool final_asked = false;
};

class Win32Fs final : public HostFs {
public:
    HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) override {
        folder = NO_HOST_HANDLE;
        if (!canonical(path, canonical_path)) return HostError::NotFound;
        const std::string ansi = to_windows(canonical_path);
        const DWORD a = GetFileAttributesA(ansi.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return last_error();
        if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return HostError::NotFolder;
        folder = add(Open{true, ansi, INVALID_HANDLE_VALUE});
        return HostError::None;
    }

    // The full path with each name in its own spelling (the long name, its
    // own case), so that one folder has one canonical form.
    bool canonical(const std::string& path, std::string& out) override {
        char full[MAX_PATH + 1];
        char* file_part = nullptr;
        const std::string ansi = to_windows(path.empty() ? "." : path);
        const DWORD n = GetFullPathNameA(ansi.c_str(), MAX_PATH, full, &file_part);
        if (n == 0 || n >= MAX_PATH) return false;
        std::string rest(full, n);
        if (rest.size() < 3 || rest[1] != ':') return false;  // drive letters only: no network names
        std::string spelled = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])))) +
                              ":\\";
        if (GetFileAttributesA(spelled.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        size_t start = 3;
        while (start < rest.size()) {
            size_t end = rest.find('\\', start);
            if (end == std::string::npos) end = rest.size();
            if (end > start) {
                WIN32_FIND_DATAA f;
                if (!find(below(spelled, rest.substr(start, end - start)), f)) return false;
                spelled = below(spelled, f.cFileName);
            }
            start = end + 1;
        }
        out = to_shared(spelled);
        return true;
    }

    HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) override {
        folder = NO_HOST_HANDLE;
        WIN32_FIND_DATAA f;
        if (find_named(at(dir).path, name, f) != Match::Own) return HostError::NotFound;
        const std::string full = below(at(dir).path, f.cFileName);
        const HostEntry e = entry_of(f, full);
        if (e.kind == EntryKind::Link) return HostError::IsLink;
        if (e.kind != EntryKind::Folder) return HostError::NotFolder;
        folder = add(Open{true, full, INVALID_HANDLE_VALUE});
        return HostError::None;
    }

    HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) override {
        WIN32_FIND_DATAA f;
        if (find_named(at(dir).path, name, f) != Match::Own) return HostError::NotFound;
        entry = entry_of(f, below(at(dir).path, f.cFileName));
        if (entry.kind == EntryKind::File && leads_elsewhere(dir, f.cFileName)) entry.kind = EntryKind::Link;
        return HostError::None;
    }

    HostError stat(HostHandle handle, HostEntry& entry) override {
        const Open& o = at(handle);
        if (o.folder) {
            const DWORD a = GetFileAttributesA(o.path.c_str());
            if (a == INVALID_FILE_ATTRIBUTES) return last_error();
            entry = HostEntry{};
            entry.kind = EntryKind::Folder;
            entry.volume = path_identity(o.path.substr(0, 2));
            entry.object = path_identity(o.path);
            return HostError::None;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(o.file, &info)) return last_error();
        entry = HostEntry{};
        entry.kind = EntryKind::File;
        entry.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
        entry.mtime = unix_seconds(info.ftLastWriteTime);
        entry.read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
        entry.volume = info.dwVolumeSerialNumber;
        entry.object = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
        return HostError::None;
    }

    // Windows lists a folder in its own order; every call asks it afresh.
    const std::vector<std::string>* names(HostHandle folder) override {
        scratch_.clear();
        WIN32_FIND_DATAA f;
        HANDLE h = FindFirstFileA(below(at(folder).path, "*").c_str(), &f);
        if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? &scratch_ : nullptr;
        do {
            if (std::strcmp(f.cFileName, ".") != 0 && std::strcmp(f.cFileName, "..") != 0)
                scratch_.push_back(ansi_to_utf8(f.cFileName));
        } while (FindNextFileA(h, &f));
        FindClose(h);
        return &scratch_;
    }

    HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) override {
        const DWORD rights = access == HostAccess::Read    ? GENERIC_READ
                             : access == HostAccess::Write ? GENERIC_WRITE
                                                           : GENERIC_READ | GENERIC_WRITE;
        return open_regular(dir, name, rights, file);
    }

    // CREATE_NEW makes a file or fails: whatever holds the name (a file, a
    // folder, a link seen or unseen, another file's short alias) stays as
    // it is.
    HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) override {
        file = NO_HOST_HANDLE;
        const std::string full = below(at(dir).path, utf8_to_ansi(name));
        const DWORD attributes = read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
        HANDLE h = CreateFileA(full.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_NEW, attributes, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error();
        return keep_regular(h, full, file);
    }

    HostError read(HostHandle file, void* buffer, size_t count, size_t& done) override {
        done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        // ReadFile takes a 32-bit count; the seam's may be larger.
        while (done < count) {
            DWORD n = 0;
            const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
            if (!ReadFile(at(file).file, out + done, ask, &n, nullptr)) return last_error();
            if (n == 0) break;
            done += n;
        }
        return HostError::None;
    }

    HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) override {
        done = 0;
        const auto* in = static_cast<const uint8_t*>(buffer);
        while (done < count) {
            DWORD n = 0;
            const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
            const BOOL ok = WriteFile(at(file).file, in + done, ask, &n, nullptr);
            done += n;
            if (!ok) return last_error();
            if (n == 0) return HostError::NoSpace;
        }
        return HostError::None;
    }

    HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) override {
        static constexpr DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
        if (whence < 0 || whence > 2) return HostError::Other;
        LONG high = static_cast<LONG>(offset >> 32);
        SetLastError(NO_ERROR);
        const DWORD low = SetFilePointer(at(file).file, static_cast<LONG>(offset & 0xFFFFFFFF), &high, methods[whence]);
        // FFFFFFFFh is also a valid low half; only the error code tells.
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return last_error();
        position = uint64_t{static_cast<DWORD>(high)} << 32 | low;
        return HostError::None;
    }

    HostError truncate_here(HostHandle file) override {
        return SetEndOfFile(at(file).file) ? HostError::None : last_error();
    }

    HostError close(HostHandle handle) override {
        if (handle < 0 || static_cast<size_t>(handle) >= open_.size() || !open_[handle]) return HostError::Other;
        HostError err = HostError::None;
        if (!open_[handle]->folder && !CloseHandle(open_[handle]->file)) err = last_error();
        open_[handle].reset();
        return err;
    }

    // DeleteFile under Wine deletes what a Unix link leads to: a link is
    // refused, never removed that way.
    HostError remove(HostHandle dir, const std::string& name) override {
        WIN32_FIND_DATAA f;
        if (find_named(at(dir).path, name, f) != Match::Own) return HostError::NotFound;
        if (leads_elsewhere(dir, f.cFileName)) return HostError::IsLink;
        return DeleteFileA(below(at(dir).path, f.cFileName).c_str()) ? HostError::None : last_error();
    }

    HostError make_folder(HostHandle dir, const std::string& name) override {
        return CreateDirectoryA(below(at(dir).path, utf8_to_ansi(name)).c_str(), nullptr) ? HostError::None
                                                                                          : last_error();
    }

    // MoveFileEx under Wine moves what a Unix link leads to, so a link is
    // refused as the source; a name that is another file's alias is never
    // a target to replace.
    HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir, const std::string& to) override {
        WIN32_FIND_DATAA f;
        if (find_named(at(from_dir).path, from, f) != Match::Own) return HostError::NotFound;
        if ((f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && leads_elsewhere(from_dir, f.cFileName)))
            return HostError::IsLink;
        const std::string a = below(at(from_dir).path, f.cFileName);
        const std::string b = below(at(to_dir).path, utf8_to_ansi(to));
        WIN32_FIND_DATAA t;
        const Match target = find_named(at(to_dir).path, to, t);
        if (target == Match::Other) return HostError::Exists;
        if (MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING)) return HostError::None;
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return last_error();
        // Windows 98 has no replacing rename: the old file goes first.
        if (target == Match::Own && !(t.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !DeleteFileA(b.c_str()))
            return last_error();
        return MoveFileA(a.c_str(), b.c_str()) ? HostError::None : last_error();
    }

    bool disk_space(const std::string& folder, HostDiskSpace& out) override {
        const std::string root = to_windows(folder);
        // Windows 95 lacks the call for disks over 2 GiB; it came with 98 and NT 4.
        using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
        if (const auto ex = optional_function_as<FreeSpaceEx>("kernel32.dll", "GetDiskFreeSpaceExA")) {
            ULARGE_INTEGER available{}, total{}, free{};
            if (!ex(root.c_str(), &available, &total, &free)) return false;
            out.total = total.QuadPart;
            out.available = available.QuadPart;
            return true;
        }
        const std::string drive = root.substr(0, 3);
        DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
        if (!GetDiskFreeSpaceA(drive.c_str(), &sectors, &bytes, &free_clusters, &clusters)) return false;
        out.total = uint64_t{clusters} * sectors * bytes;
        out.available = uint64_t{free_clusters} * sectors * bytes;
        return true;
    }

    HostTime local_time(int64_t mtime) override {
        HostTime out;
        const uint64_t ticks = static_cast<uint64_t>(mtime) * 10000000ull + 116444736000000000ull;
        const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        FILETIME local;
        SYSTEMTIME t;
        if (mtime < 0 || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return out;
        out.year = t.wYear;
        out.month = t.wMonth;
        out.day = t.wDay;
        out.hour = t.wHour;
        out.minute = t.wMinute;
        out.second = t.wSecond;
        return out;
    }

private:
    HostHandle add(Open o) {
        for (size_t i = 0; i < open_.size(); ++i)
            if (!open_[i]) {
                open_[i] = std::make_unique<Open>(std::move(o));
                return static_cast<HostHandle>(i);
            }
        open_.push_back(std::make_unique<Open>(std::move(o)));
        return static_cast<HostHandle>(open_.size() - 1);
    }

    const Open& at(HostHandle h) const {
        static const Open none{true, "\\\\?\\none", INVALID_HANDLE_VALUE};
        if (h < 0 || static_cast<size_t>(h) >= open_.size() || !open_[h]) return none;
        return *open_[h];
    }

    // A reparse point is refused before anything opens it; a name that is a
    // device (CON, NUL, COM1 in any folder) or a folder is no regular file;
    // a file reached through a link Windows does not show is refused once
    // its final path gives it away.
    HostError open_regular(HostHandle dir, const std::string& name, DWORD rights, HostHandle& file) {
        file = NO_HOST_HANDLE;
        WIN32_FIND_DATAA f;
        const Match match = find_named(at(dir).path, name, f);
        if (match == Match::Other) return HostError::NotFound;
        const std::string full = below(at(dir).path, match == Match::Own ? f.cFileName : utf8_to_ansi(name));
        if (match == Match::Own) {
            if (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostError::IsLink;
            if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return HostError::NotRegular;
        } else {
            // A device answers CreateFile without being listed in the folder.
            return GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES ? HostError::NotFound
                                                                               : HostError::NotRegular;
        }
        // Shared as DOS shares: another program may read and write the file too.
        HANDLE h = CreateFileA(full.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error();
        if (leads_elsewhere(dir, f.cFileName, h)) {
            CloseHandle(h);
            return HostError::IsLink;
        }
        return keep_regular(h, full, file);
    }

    // True when the file `own_name` of an open folder leads somewhere else
    // (through `h`, when it is open already): Wine shows a Unix link to a
    // file as a plain file, and only the file's final path, compared with
    // its folder's, gives the link away. False where Windows cannot tell.
    bool leads_elsewhere(HostHandle dir, const std::string& own_name, HANDLE h = INVALID_HANDLE_VALUE) {
        if (!final_path_call()) return false;
        const std::string& folder = folder_final(dir);
        if (folder.empty()) return false;
        std::string file;
        if (h != INVALID_HANDLE_VALUE) return final_path(h, file) && !same_dos_name(file, below(folder, own_name));
        h = CreateFileA(below(at(dir).path, own_name).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool known = final_path(h, file);
        CloseHandle(h);
        return known && !same_dos_name(file, below(folder, own_name));
    }

    const std::string& folder_final(HostHandle dir) {
        static const std::string unknown;
        if (dir < 0 || static_cast<size_t>(dir) >= open_.size() || !open_[dir]) return unknown;
        Open& o = *open_[dir];
        if (!o.final_asked) {
            o.final_asked = true;
            HANDLE h = CreateFileA(o.path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                   nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                if (!final_path(h, o.final)) o.final.clear();
                CloseHandle(h);
            }
        }
        return o.final;
    }

    // Keeps a handle just opened when it is a file on a disk.
    HostError keep_regular(HANDLE h, const std::string& full, HostHandle& file) {
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return HostError::NotRegular;
        }
        file = add(Open{false, full, h});
        return HostError::None;
    }

    std::vector<std::unique_ptr<Open>> open_;
    std::vector<std::string> scratch_;  // the last listing
};

}  // namespace
}  // namespace kt::win32

std::shared_ptr<kt::HostFs> kt::make_host_fs() { return std::make_shared<win32::Win32Fs>(); }
