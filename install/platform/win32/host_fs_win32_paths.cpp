// The Windows 98 kind of the Windows host's file system (host_fs_win32.h):
// Win32 there has no calls relative to an open folder and cannot hold a
// folder open, so a folder handle here is the folder's full path, checked
// name by name as it was opened; a reparse point (a symbolic link or
// junction, which Windows 98 never has) is never entered or opened. The
// same kind runs on NT where ntdll lacks the relative calls.
//
// A file whose final path is not its own place counts as a link: Wine
// shows a Unix link to a file as a plain file and acts on what it leads to.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/win32/host_fs_win32.h"
#include "platform/win32/host_fs_win32_base.h"

namespace kt::win32 {
namespace {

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

// What a name in a folder leads to under the DOS rule: nothing, the entry
// of that very name, or another entry that Windows matched through an
// alias or its own case folding (which DOS must not reach by that name).
enum class Match { None,
                   Own,
                   Other };

Match find_named(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& found) {
    if (!find_path(below(folder, utf8_to_ansi(name)), found)) return Match::None;
    return same_dos_name(ansi_to_utf8(found.cFileName), name) ? Match::Own : Match::Other;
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

class PathFs final : public Win32FsBase {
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

private:
    HANDLE file_of(HostHandle h) const override { return at(h).file; }

    HostHandle add(Open o) { return add_open(open_, std::move(o)); }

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
        if (!tells_final_paths()) return false;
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

std::shared_ptr<HostFs> make_path_fs() { return std::make_shared<PathFs>(); }

}  // namespace kt::win32
