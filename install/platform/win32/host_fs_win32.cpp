// The Windows host's file system: the parts both of its kinds share
// (host_fs_win32_base.h), through the ANSI file functions that Windows 98
// and NT 4 both have, and the choice between the kinds. Host paths are
// UTF-8 to the shared code and use '/' as the separator there ("C:/GAMES"),
// the ANSI code page and '\' towards Windows.
#include "platform/win32/host_fs_win32.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"
#include "platform/win32/host_fs_win32_base.h"

namespace kt::win32 {

// Win32 error codes as the seam's errors. Windows kept DOS's numbers for
// the old ones, but the seam speaks its own terms.
HostError from_win32(DWORD e) {
    // A bad path, a missing drive and a missing file all read as NotFound, while a drive that is
    // not ready and a write-protected disk join the sharing and lock failures under Denied.
    switch (e) {
    case NO_ERROR:
        return HostError::None;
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

// Call this straight after the call that failed: another Win32 call in between, even a
// CloseHandle, may replace the thread's error code.
HostError last_error() { return from_win32(GetLastError()); }

std::string to_shared(const std::string& ansi) {
    std::string s = ansi_to_utf8(ansi);
    // The swap has to follow the conversion: in double-byte code pages such as 932 the byte 5Ch
    // can be the second half of a character, but in UTF-8 it is only ever a backslash.
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string to_windows(const std::string& utf8) {
    std::string s = utf8_to_ansi(utf8);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string below(const std::string& folder, const std::string& name) {
    // `folder` must not be empty, as back() needs a character. A drive's root already ends in the
    // separator: "C:\" and "GAMES" give "C:\GAMES", with no second backslash.
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

int64_t unix_seconds(const FILETIME& t) {
    const uint64_t ticks = uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
    constexpr uint64_t EPOCH = 116444736000000000ull;
    // The subtraction is unsigned, so a time before 1970 would wrap to a huge number; it becomes 0
    // instead. Fractions of a second are dropped.
    return ticks < EPOCH ? 0 : static_cast<int64_t>((ticks - EPOCH) / 10000000ull);
}

// This is the 64-bit FNV-1a hash, taken byte by byte. A short alias and the long name of one
// folder hash differently, so callers must pass paths spelled one way.
uint64_t path_identity(const std::string& ansi) {
    uint64_t h = 14695981039346656037ull;
    for (char c : ansi) {
        c = ascii_upper(c);
        // Without the cast, a byte of 80h or more would be sign-extended where char is signed and
        // would alter the upper bits of the hash.
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    return h;
}

namespace {

using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
FinalPathFn final_path_call() {
    static const auto fn = optional_function_as<FinalPathFn>("kernel32.dll", "GetFinalPathNameByHandleA");
    return fn;
}

}  // namespace

bool find_path(const std::string& full, WIN32_FIND_DATAA& found) {
    if (full.find_first_of("*?") != std::string::npos) return false;
    HANDLE h = FindFirstFileA(full.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

bool tells_final_paths() { return final_path_call() != nullptr; }

bool final_path(HANDLE h, std::string& out) {
    char buf[2 * MAX_PATH + 8];
    const FinalPathFn fn = final_path_call();
    const DWORD n = fn ? fn(h, buf, sizeof buf, 0) : 0;
    // On success the count leaves out the terminator; when the buffer is too small it is the size
    // needed. A count that reaches the buffer's size therefore means that no path was stored.
    if (n == 0 || n >= sizeof buf) return false;
    out.assign(buf, n);
    if (out.rfind("\\\\?\\", 0) == 0) out.erase(0, 4);
    return true;
}

// Windows first makes the path absolute, then each name is looked up below the part already
// spelled and replaced by the name its entry holds. "c:/games" thus becomes "C:/GAMES" if the
// folder is listed in capitals. `out` is written only on success.
bool Win32FsBase::canonical(const std::string& path, std::string& out) {
    char full[MAX_PATH + 1];
    char* file_part = nullptr;
    const std::string ansi = to_windows(path.empty() ? "." : path);
    const DWORD n = GetFullPathNameA(ansi.c_str(), MAX_PATH, full, &file_part);
    if (n == 0 || n >= MAX_PATH) return false;
    std::string rest(full, n);
    if (rest.size() < 3 || rest[1] != ':') return false;  // drive letters only: no network names
    std::string spelled = std::string(1, ascii_upper(rest[0])) + ":\\";
    // A drive's root has no entry of its own for FindFirstFileA to return, so its attributes show
    // whether it exists.
    if (GetFileAttributesA(spelled.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    size_t start = 3;
    while (start < rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        // An empty piece, as between two separators, is passed over.
        if (end > start) {
            WIN32_FIND_DATAA f;
            if (!find_path(below(spelled, rest.substr(start, end - start)), f)) return false;
            spelled = below(spelled, f.cFileName);
        }
        start = end + 1;
    }
    out = to_shared(spelled);
    return true;
}

HostError Win32FsBase::read(HostHandle file, void* buffer, size_t count, size_t& done) {
    done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // ReadFile takes a 32-bit count; the seam's may be larger.
    while (done < count) {
        DWORD n = 0;
        // Each call asks for at most 1 GiB, which fits a DWORD: a 2.5 GiB read takes at least
        // three rounds.
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
        if (!ReadFile(file_of(file), out + done, ask, &n, nullptr)) return last_error();
        // Success with no bytes is the end of the file, so a short read returns None and the
        // caller must look at `done`.
        if (n == 0) break;
        done += n;
    }
    return HostError::None;
}

HostError Win32FsBase::write(HostHandle file, const void* buffer, size_t count, size_t& done) {
    done = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
        const BOOL ok = WriteFile(file_of(file), in + done, ask, &n, nullptr);
        // Counted before the result is checked, so that `done` includes what a failing call still
        // wrote.
        done += n;
        if (!ok) return last_error();
        // A write that succeeds without taking a byte would otherwise repeat this loop forever.
        if (n == 0) return HostError::NoSpace;
    }
    return HostError::None;
}

HostError Win32FsBase::seek(HostHandle file, int64_t offset, int whence, uint64_t& position) {
    static constexpr DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (whence < 0 || whence > 2) return HostError::Other;
    LONG high = static_cast<LONG>(offset >> 32);
    // A successful SetFilePointer need not reset the error code, so an old error could make a
    // valid low half of FFFFFFFFh look like a failure.
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file_of(file), static_cast<LONG>(offset & 0xFFFFFFFF), &high, methods[whence]);
    // FFFFFFFFh is also a valid low half; only the error code tells.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return last_error();
    // `high` went in as the offset's upper half and comes back as the position's. The cast to
    // DWORD keeps its sign from spreading.
    position = uint64_t{static_cast<DWORD>(high)} << 32 | low;
    return HostError::None;
}

HostError Win32FsBase::truncate_here(HostHandle file) {
    // The file ends at its current position, so the caller seeks there first; a position past the
    // end makes the file longer.
    return SetEndOfFile(file_of(file)) ? HostError::None : last_error();
}

bool Win32FsBase::disk_space(const std::string& folder, HostDiskSpace& out) {
    const std::string root = to_windows(folder);
    // Windows 95 lacks the call for disks over 2 GiB; it came with 98 and NT 4.
    using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    if (const auto ex = optional_function_as<FreeSpaceEx>("kernel32.dll", "GetDiskFreeSpaceExA")) {
        ULARGE_INTEGER available{}, total{}, free{};
        if (!ex(root.c_str(), &available, &total, &free)) return false;
        out.total = total.QuadPart;
        // This is what the calling user may still take, which under a disk quota can be less than
        // the free space on the whole disk.
        out.available = available.QuadPart;
        return true;
    }
    // The older call wants the drive's root, which is the first three characters: "C:\GAMES" gives
    // "C:\".
    const std::string drive = root.substr(0, 3);
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(drive.c_str(), &sectors, &bytes, &free_clusters, &clusters)) return false;
    // Widened before multiplying: 131072 clusters of 64 sectors of 512 bytes make 4 GiB, which
    // would wrap to 0 in 32 bits.
    out.total = uint64_t{clusters} * sectors * bytes;
    out.available = uint64_t{free_clusters} * sectors * bytes;
    return true;
}

HostTime Win32FsBase::local_time(int64_t mtime) {
    HostTime out;
    // The reverse of unix_seconds. A negative `mtime` wraps here, but the check below turns it
    // away before the ticks are used.
    const uint64_t ticks = static_cast<uint64_t>(mtime) * 10000000ull + 116444736000000000ull;
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME local;
    SYSTEMTIME t;
    // On failure the caller gets HostTime as it is by default. FileTimeToLocalFileTime applies
    // today's daylight saving to every date, so a winter file read in summer can show an hour off.
    if (mtime < 0 || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return out;
    out.year = t.wYear;
    out.month = t.wMonth;
    out.day = t.wDay;
    out.hour = t.wHour;
    out.minute = t.wMinute;
    out.second = t.wSecond;
    return out;
}

}  // namespace kt::win32

std::shared_ptr<kt::HostFs> kt::make_host_fs() {
    // Only a null result leads to the second kind, so the choice is made once, before any folder
    // is opened.
    if (auto held = win32::make_held_fs()) return held;
    return win32::make_path_fs();
}
