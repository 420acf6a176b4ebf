/*
 * Answers DOS file calls and text streams from host folders, one per mapped drive. Paths become
 * host paths in to_host, and handles are the host's file descriptors, save the one number that
 * stands for the null disk. The text streams go through the same open, create, read and write
 * calls, so the disk limit and the null disk hold for them too. The drives, directories and limits
 * are shared by the whole process: reset, then map drives, before a run.
 */
#include "host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/pc.h"

namespace fs = std::filesystem;

namespace {

// Looked up by upper-case letter, so drives must be mapped with one.
std::map<char, std::string> drives;
std::map<char, std::string> cwd;  // per drive, without drive and leading '\'
char current_drive = 'C';
// UINT64_MAX means no limit. Otherwise one count serves all drives, and deleting a file gives
// nothing back.
uint64_t disk_left = UINT64_MAX;
// Stays set until the next reset, so a harness can ask after the run.
bool escape_seen = false;
bool null_disk = false;
const dos_handle NULL_HANDLE = 30000;  // every file made on the null disk

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool all_upper(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z')
            return false;
    return true;
}

// Empty parts are kept, so "\A\B" gives "", "A" and "B"; to_host skips the empty ones.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// A DOS path to a host path: missing names become upper case, existing ones
// are found whatever their case; "." and ".." are resolved within the drive.
bool to_host(const char* dos_path, std::string& host) {
    std::string path = dos_path;
    char drive = current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        path = path.substr(2);
    }
    if (!drives.count(drive))
        return false;
    std::vector<std::string> stack;
    // A path without a leading separator starts from that drive's own directory: with KESTRANE
    // current on C:, "C:A.TXT" becomes KESTRANE, then A.TXT.
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        for (auto& p : split(cwd[drive]))
            if (!p.empty())
                stack.push_back(p);
    }
    for (auto& p : split(path)) {
        if (p.empty() || p == ".")
            continue;
        if (p == "..") {
            // Going above the root is refused rather than ignored, so no ".." can climb out of the
            // drive's folder.
            if (stack.empty()) {
                escape_seen = true;
                return false;
            }
            stack.pop_back();
            continue;
        }
        stack.push_back(p);
    }
    // Each name is resolved inside the folder found for the one before it, so a path may mix
    // spellings.
    fs::path at = drives[drive];
    for (auto& p : stack) {
        // The name as given, or in upper case (how every new name is made);
        // only a name with lower-case letters is looked for in other
        // spellings, so host folders are kept in upper case.
        fs::path next = at / p;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0) {
            next = at / upper(p);
            if (::lstat(next.c_str(), &st) != 0 && !all_upper(p)) {
                // If `at` does not exist the listing is simply empty, and `next` keeps the
                // upper-case name for the caller to create or fail on.
                std::error_code ec;
                for (auto& e : fs::directory_iterator(at, ec))
                    if (upper(e.path().filename().string()) == upper(p))
                        next = e.path();
            }
        }
        at = next;
    }
    host = at.string();
    return true;
}

bool on_null_disk(const char* path) {
    // Testing path[0] first keeps an empty path from being read past its end.
    char drive = path[0] && path[1] == ':' ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))
                                           : current_drive;
    return null_disk && drive == 'C';
}

}  // namespace

void host_dos_reset() {
    drives.clear();
    cwd.clear();
    current_drive = 'C';
    disk_left = UINT64_MAX;
    escape_seen = false;
    null_disk = false;
}

void host_dos_map(char drive, const std::string& folder) { drives[drive] = folder; }

void host_dos_set_current(const std::string& dos_dir) {
    current_drive = dos_dir[0];
    // Skips the three characters of "C:\", so "C:\KESTRANE" stores "KESTRANE" and a bare root
    // stores nothing.
    cwd[current_drive] = dos_dir.size() > 3 ? dos_dir.substr(3) : "";
}

std::string host_dos_current() {
    return std::string(1, current_drive) + ":\\" + cwd[current_drive];
}

void host_dos_disk_limit(uint64_t bytes) { disk_left = bytes; }
void host_dos_no_disk_limit() { disk_left = UINT64_MAX; }
bool host_dos_escape_seen() { return escape_seen; }
void host_dos_null_disk(bool on) { null_disk = on; }

uint16_t dos_create(const char* path, uint16_t, dos_handle* handle) {
    // Tested before the path is resolved, so the null disk works even with no folder mapped to C:.
    if (on_null_disk(path)) {
        *handle = NULL_HANDLE;
        return 0;
    }
    std::string host;
    if (!to_host(path, host))
        return DOSERR_PATH_NOT_FOUND;
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both errors mean that a folder on the way is missing or is not a folder; other failures
    // count as access denied.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? DOSERR_PATH_NOT_FOUND : DOSERR_ACCESS_DENIED;
    *handle = static_cast<dos_handle>(fd);
    return 0;
}

uint16_t dos_open(const char* path, uint8_t mode, dos_handle* handle) {
    std::string host;
    if (!to_host(path, host))
        return DOSERR_PATH_NOT_FOUND;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return DOSERR_FILE_NOT_FOUND;
    // The host would let a folder be opened for reading, so it is turned away here.
    if (S_ISDIR(st.st_mode))
        return DOSERR_ACCESS_DENIED;
    int flags = mode == DOS_OPEN_READ ? O_RDONLY : mode == DOS_OPEN_WRITE ? O_WRONLY
                                                                          : O_RDWR;
    int fd = ::open(host.c_str(), flags);
    if (fd < 0)
        return DOSERR_ACCESS_DENIED;
    *handle = static_cast<dos_handle>(fd);
    return 0;
}

uint16_t dos_close(dos_handle handle) {
    // No descriptor stands behind this number, so it must not reach the host's close.
    if (handle == NULL_HANDLE)
        return 0;
    return handle >= 0 && ::close(handle) == 0 ? 0 : DOSERR_INVALID_HANDLE;
}

uint16_t dos_read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    if (handle < 0)
        return DOSERR_INVALID_HANDLE;
    // At the end of the file this succeeds with 0 bytes, so callers tell the end by `done` and not
    // by the status.
    ssize_t got = ::read(handle, buffer, count);
    if (got < 0)
        return DOSERR_ACCESS_DENIED;
    *done = static_cast<uint16_t>(got);
    return 0;
}

uint16_t dos_write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    if (handle < 0)
        return DOSERR_INVALID_HANDLE;
    // Comes before the limit, so writes to the null disk neither use it up nor run short.
    if (handle == NULL_HANDLE) {
        *done = count;
        return 0;
    }
    // A full disk shows as a short count with status 0, as on DOS. With 100 bytes left, a write of
    // 512 puts 100 and the next one puts 0.
    uint16_t allowed = disk_left < count ? static_cast<uint16_t>(disk_left) : count;
    if (allowed == 0)
        return 0;
    ssize_t put = ::write(handle, buffer, allowed);
    if (put < 0)
        return DOSERR_ACCESS_DENIED;
    *done = static_cast<uint16_t>(put);
    // The no-limit value must not be counted down, or it would turn into a real limit.
    if (disk_left != UINT64_MAX)
        disk_left -= static_cast<uint64_t>(put);
    return 0;
}

uint16_t dos_delete(const char* path) {
    std::string host;
    if (!to_host(path, host) || ::unlink(host.c_str()) != 0)
        return DOSERR_FILE_NOT_FOUND;
    return 0;
}

uint16_t dos_rename(const char* from, const char* to) {
    std::string a, b;
    if (!to_host(from, a) || !to_host(to, b))
        return DOSERR_PATH_NOT_FOUND;
    struct stat st;
    if (::stat(a.c_str(), &st) != 0)
        return DOSERR_FILE_NOT_FOUND;
    // The host's rename would replace an existing target; DOS refuses, so this is checked first.
    if (::stat(b.c_str(), &st) == 0)
        return DOSERR_ACCESS_DENIED;
    return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : DOSERR_ACCESS_DENIED;
}

uint16_t dos_mkdir(const char* path) {
    if (on_null_disk(path))
        return 0;
    std::string host;
    if (!to_host(path, host))
        return DOSERR_PATH_NOT_FOUND;
    // A folder that already exists comes back as access denied, like any other failure of the host
    // call.
    return ::mkdir(host.c_str(), 0755) == 0 ? 0 : DOSERR_ACCESS_DENIED;
}

uint16_t dos_chdir(const char* path) {
    std::string host;
    if (!to_host(path, host) || !fs::is_directory(host))
        return DOSERR_PATH_NOT_FOUND;
    std::string p = path;
    char drive = current_drive;
    if (p.size() >= 2 && p[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
        p = p.substr(2);
    }
    // The directory is kept relative to the drive's folder, in upper case with backslashes, the
    // form to_host and host_dos_current expect. The root itself comes out as "." and is stored as
    // empty. The current drive does not change, even when the path names another one.
    std::string rel = fs::relative(host, drives[drive]).string();
    if (rel == ".")
        rel.clear();
    for (char& c : rel)
        if (c == '/')
            c = '\\';
    cwd[drive] = upper(rel);
    return 0;
}

uint16_t dos_find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    // Whatever is asked for on the null disk is reported as a folder, so folders made there seem
    // to exist.
    if (on_null_disk(pattern)) {
        std::memset(found, 0, sizeof *found);
        found->attributes = DOS_ATTR_DIRECTORY;
        return 0;
    }
    std::string host;
    if (!to_host(pattern, host))
        return DOSERR_PATH_NOT_FOUND;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return DOSERR_NO_MORE_FILES;
    // Folders are reported only to callers that ask for them in `attributes`.
    if (S_ISDIR(st.st_mode) && !(attributes & DOS_ATTR_DIRECTORY))
        return DOSERR_NO_MORE_FILES;
    std::memset(found, 0, sizeof *found);
    found->attributes = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    found->size = static_cast<uint32_t>(st.st_size);
    // Cut to the record's 12 characters; the memset above left the terminator.
    upper(fs::path(host).filename().string()).copy(found->name, sizeof found->name - 1);
    return 0;
}

void int86(uint8_t intno, Regs& r) {
    // Only DOS function 0Eh, select drive, is served, with DL counting from 0 for A:. An unmapped
    // letter leaves the current drive alone, and AL returns the number of drive letters. Other
    // calls leave the registers untouched.
    if (intno == 0x21 && reg_hi(r.ax) == 0x0E) {
        char drive = static_cast<char>('A' + reg_lo(r.dx));
        if (drives.count(drive))
            current_drive = drive;
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | 26);
    }
}

// ------------------------------------------------------------ text streams

struct DosStream {
    dos_handle handle;
    // Turns on the line-end translation and the Ctrl-Z end mark; a 'b' in the mode turns it off.
    bool text;
    bool writing;
    bool error;
    // Once set, get_char reads no more.
    bool eof;
};

DosStream* dos_fopen(const char* path, const char* mode) {
    dos_handle h = -1;
    bool writing = mode[0] == 'w';
    uint16_t status = writing ? dos_create(path, DOS_ATTR_NORMAL, &h) : dos_open(path, DOS_OPEN_READ, &h);
    if (status != 0)
        return nullptr;
    // The caller owns the stream until dos_fclose deletes it.
    return new DosStream{h, std::strchr(mode, 'b') == nullptr, writing, false, false};
}

static int get_char(DosStream* s) {
    for (;;) {
        if (s->eof)
            return -1;
        uint8_t c;
        uint16_t done = 0;
        if (dos_read(s->handle, &c, 1, &done) != 0 || done == 0) {
            s->eof = true;
            return -1;
        }
        // Dropping each CR leaves a CR LF pair as a single '\n'.
        if (s->text && c == '\r')
            continue;
        // Ctrl-Z ends a DOS text file even when bytes follow, and the flag keeps later calls from
        // reading them.
        if (s->text && c == 0x1A) {
            s->eof = true;
            return -1;
        }
        return c;
    }
}

char* dos_fgets(char* buffer, int size, DosStream* s) {
    int n = 0;
    // Leaves room for the terminator, so `size` must be at least 1. With size 4, the line "ABCD\n"
    // comes back as "ABC" and then "D\n".
    while (n < size - 1) {
        int c = get_char(s);
        if (c < 0)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return n == 0 ? nullptr : buffer;
}

int dos_fputs(const char* text, DosStream* s) {
    for (const char* p = text; *p; ++p) {
        char bytes[2] = {'\r', '\n'};
        const char* from = *p == '\n' && s->text ? bytes : p;
        uint16_t count = *p == '\n' && s->text ? 2 : 1;
        uint16_t done = 0;
        // The count must be compared too, because a full disk gives a short write with status 0:
        // with 1 byte left, a line end puts only its CR and fails here.
        if (dos_write(s->handle, from, count, &done) != 0 || done != count) {
            s->error = true;
            return -1;
        }
    }
    return 0;
}

int dos_fprintf(DosStream* s, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text past 511 characters is cut. The returned count is taken before line ends grow to two
    // bytes.
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return dos_fputs(text, s) == 0 ? n : -1;
}

int dos_ferror(DosStream* s) { return s->error ? 1 : 0; }
int dos_feof(DosStream* s) { return s->eof ? 1 : 0; }

int dos_fclose(DosStream* s) {
    int r = dos_close(s->handle) == 0 ? 0 : -1;
    // Freed even when the close failed, so the pointer is dead either way.
    delete s;
    return r;
}
