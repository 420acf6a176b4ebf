// The Windows NT kind of the Windows host's file system (host_fs_win32.h):
// every folder is a handle held open (backup semantics, shared for reading
// and writing but not for deleting), checked to be a folder and no reparse
// point as it is opened, and every name is opened, made, listed, renamed
// and removed relative to the held folder (nt_files.h). A folder's handle
// keeps the folders above it held too, so while anything below is open no
// other Windows program can rename, remove or replace any folder on its
// way, and a folder met once is the folder used.
//
// Wine needs more care, as its server does some of the work by path: it
// follows a Unix link wherever Windows would open a reparse point itself,
// and it shows a Unix link to a file as a plain file. Every entry opened
// is therefore checked by its final path (the folder's own, then the
// name): where the two disagree the name leads elsewhere and counts as a
// link. A Unix process, which no Windows sharing binds, may still move a
// held folder; the handle follows it, as a POSIX descriptor does, and
// what is made in it lands in the moved folder. Renaming and removing,
// which Wine's server does by the path it saw when the folder was opened,
// come right after that check.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/win32/host_fs_win32.h"
#include "platform/win32/host_fs_win32_base.h"
#include "platform/win32/nt_files.h"

namespace kt::win32 {
namespace {

constexpr DWORD HELD_SHARE = FILE_SHARE_READ | FILE_SHARE_WRITE;  // nobody may move or remove it
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK FOLDER_RIGHTS = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// A folder held open, and through `parent` every folder above it.
struct Held {
    Held(HANDLE h, std::shared_ptr<const Held> above, std::string full, bool tells)
        : handle(h), parent(std::move(above)), path(std::move(full)), final_told(tells) {}
    ~Held() { CloseHandle(handle); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    HANDLE handle;
    std::shared_ptr<const Held> parent;
    std::string path;  // ANSI, '\' separators: the identity where Windows lists no file numbers
    // Whether the final paths of this drive can be asked: false where
    // Windows has no such call or the drive's root does not answer it.
    bool final_told;
    // The folder's final path, asked for once: "" when unknown.
    mutable std::string final;
    mutable bool final_asked = false;
    mutable DWORD volume = 0;
    mutable bool volume_asked = false;
};
using HeldRef = std::shared_ptr<const Held>;

// An open folder (`file` invalid) or file (with the folder it lies in).
struct Open {
    HeldRef folder;
    HANDLE file = INVALID_HANDLE_VALUE;
};

// What a name in a folder leads to under the DOS rule: nothing, the entry
// of that very name, or another entry that Windows matched through an
// alias or its own case folding (which DOS must not reach by that name).
enum class Match { None,
                   Own,
                   Other };

class HeldFs final : public Win32FsBase {
public:
    HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) override {
        folder = NO_HOST_HANDLE;
        if (!canonical(path, canonical_path)) return HostError::NotFound;
        // A root is taken through links: it is the folder they lead to.
        const std::string ansi = to_windows(canonical_path);
        HANDLE h = CreateFileA(ansi.c_str(), GENERIC_READ, HELD_SHARE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error();
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CloseHandle(h);
            return HostError::NotFolder;
        }
        std::string final;
        const bool tells = tells_final_paths() && final_path(h, final);
        auto held = std::make_shared<Held>(h, nullptr, ansi, tells);
        held->final = final;
        held->final_asked = true;
        folder = add(Open{std::move(held)});
        return HostError::None;
    }

    HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) override {
        folder = NO_HOST_HANDLE;
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        nt::Listed l;
        if (find_named(*in, name, l) != Match::Own) return HostError::NotFound;
        if (l.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostError::IsLink;
        if (!(l.attributes & FILE_ATTRIBUTE_DIRECTORY)) return HostError::NotFolder;
        HANDLE h;
        if (DWORD e = nt::open(in->handle, l.name, FOLDER_RIGHTS, HELD_SHARE, nt::Make::Nothing, nt::Kind::Folder, 0, h))
            return from_win32(e);
        if (HostError e = check_opened(*in, l.name, h, true); e != HostError::None) {
            CloseHandle(h);
            return e;
        }
        folder = add(Open{std::make_shared<Held>(h, in, below(in->path, utf8_to_ansi(wide_to_utf8(l.name))), in->final_told)});
        return HostError::None;
    }

    HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) override {
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        nt::Listed l;
        if (find_named(*in, name, l) != Match::Own) return HostError::NotFound;
        entry = HostEntry{};
        entry.kind = (l.attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link
                     : (l.attributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::Folder
                                                                   : EntryKind::File;
        entry.size = l.size;
        entry.mtime = unix_seconds(l.written);
        entry.read_only = l.attributes & FILE_ATTRIBUTE_READONLY;
        const std::string full = below(in->path, utf8_to_ansi(wide_to_utf8(l.name)));
        entry.volume = volume_of(*in);
        entry.object = l.id ? l.id : path_identity(full);
        if (entry.kind == EntryKind::File) {
            HANDLE h;
            if (nt::open(in->handle, l.name, FILE_READ_ATTRIBUTES, SHARE_ALL, nt::Make::Nothing, nt::Kind::Any, 0, h) ==
                NO_ERROR) {
                if (leads_elsewhere(*in, l.name, h)) entry.kind = EntryKind::Link;
                CloseHandle(h);
            }
        }
        return HostError::None;
    }

    HostError stat(HostHandle handle, HostEntry& entry) override {
        const Open* o = open_at(handle);
        if (!o) return HostError::Other;
        const bool folder = o->file == INVALID_HANDLE_VALUE;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(folder ? o->folder->handle : o->file, &info)) return last_error();
        entry = HostEntry{};
        entry.kind = folder ? EntryKind::Folder : EntryKind::File;
        entry.size = folder ? 0 : uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
        entry.mtime = unix_seconds(info.ftLastWriteTime);
        entry.read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
        entry.volume = info.dwVolumeSerialNumber;
        entry.object = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
        // Where a folder's listing gives no file numbers, its entries are
        // known by their paths, and so is the folder.
        if (folder && !nt::lists_file_numbers()) entry.object = path_identity(o->folder->path);
        return HostError::None;
    }

    // Windows lists a folder in its own order; every call asks it afresh.
    const std::vector<std::string>* names(HostHandle folder) override {
        const HeldRef& in = folder_at(folder);
        std::vector<std::wstring> wide;
        if (!in || nt::list(in->handle, wide) != NO_ERROR) return nullptr;
        scratch_.clear();
        for (const std::wstring& w : wide) scratch_.push_back(wide_to_utf8(w));
        return &scratch_;
    }

    HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) override {
        file = NO_HOST_HANDLE;
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        nt::Listed l;
        // A device name (CON, NUL) is only a name relative to a folder:
        // not listed, not found.
        if (find_named(*in, name, l) != Match::Own) return HostError::NotFound;
        if (l.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostError::IsLink;
        if (l.attributes & FILE_ATTRIBUTE_DIRECTORY) return HostError::NotRegular;
        const DWORD rights = access == HostAccess::Read    ? GENERIC_READ
                             : access == HostAccess::Write ? GENERIC_WRITE
                                                           : GENERIC_READ | GENERIC_WRITE;
        HANDLE h;
        // Shared as DOS shares: another program may read and write the file too.
        if (DWORD e = nt::open(in->handle, l.name, rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nt::Make::Nothing,
                               nt::Kind::File, 0, h))
            return from_win32(e);
        if (HostError e = check_opened(*in, l.name, h, false); e != HostError::None) {
            CloseHandle(h);
            return e;
        }
        file = add(Open{in, h});
        return HostError::None;
    }

    // A new file is made exclusively in the held folder: whatever holds the
    // name (a file, a folder, a link seen or unseen, another file's short
    // alias) stays as it is, and a folder moved meanwhile gets it where it
    // is now.
    HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) override {
        file = NO_HOST_HANDLE;
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        const DWORD attributes = read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
        HANDLE h;
        if (DWORD e = nt::open(in->handle, utf8_to_wide(name), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nt::Make::File, nt::Kind::File, attributes, h))
            return from_win32(e);
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return HostError::NotRegular;
        }
        file = add(Open{in, h});
        return HostError::None;
    }

    HostError close(HostHandle handle) override {
        if (!open_at(handle)) return HostError::Other;
        HostError err = HostError::None;
        Open& o = *open_[static_cast<size_t>(handle)];
        if (o.file != INVALID_HANDLE_VALUE && !CloseHandle(o.file)) err = last_error();
        open_[static_cast<size_t>(handle)].reset();
        return err;
    }

    // Removed as itself: a link Wine would remove the target of is refused.
    HostError remove(HostHandle dir, const std::string& name) override {
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        nt::Listed l;
        if (find_named(*in, name, l) != Match::Own) return HostError::NotFound;
        HANDLE h;
        if (DWORD e = nt::open(in->handle, l.name, DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, nt::Make::Nothing,
                               nt::Kind::File, 0, h))
            return from_win32(e);
        HostError err = leads_elsewhere(*in, l.name, h) ? HostError::IsLink : from_win32(nt::mark_for_removal(h));
        CloseHandle(h);
        return err;
    }

    HostError make_folder(HostHandle dir, const std::string& name) override {
        const HeldRef& in = folder_at(dir);
        if (!in) return HostError::NotFound;
        HANDLE h;
        if (DWORD e = nt::open(in->handle, utf8_to_wide(name), FILE_LIST_DIRECTORY, SHARE_ALL, nt::Make::Folder,
                               nt::Kind::Folder, FILE_ATTRIBUTE_NORMAL, h))
            return from_win32(e);
        CloseHandle(h);
        return HostError::None;
    }

    // The entry itself moves: a link (which Wine would move the target of)
    // is refused as the source, and a name that is another file's alias is
    // never a target to replace.
    HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir, const std::string& to) override {
        const HeldRef& a = folder_at(from_dir);
        const HeldRef& b = folder_at(to_dir);
        if (!a || !b) return HostError::NotFound;
        nt::Listed l, t;
        if (find_named(*a, from, l) != Match::Own) return HostError::NotFound;
        if (l.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostError::IsLink;
        if (find_named(*b, to, t) == Match::Other) return HostError::Exists;
        HANDLE h;
        if (DWORD e = nt::open(a->handle, l.name, DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, nt::Make::Nothing,
                               nt::Kind::Any, 0, h))
            return from_win32(e);
        HostError err = leads_elsewhere(*a, l.name, h) ? HostError::IsLink
                                                       : from_win32(nt::rename(h, b->handle, utf8_to_wide(to)));
        CloseHandle(h);
        return err;
    }

private:
    HANDLE file_of(HostHandle h) const override {
        const Open* o = open_at(h);
        return o ? o->file : INVALID_HANDLE_VALUE;
    }

    HostHandle add(Open o) { return add_open(open_, std::move(o)); }

    const Open* open_at(HostHandle h) const {
        if (h < 0 || static_cast<size_t>(h) >= open_.size() || !open_[static_cast<size_t>(h)]) return nullptr;
        return open_[static_cast<size_t>(h)].get();
    }

    // The held folder of an open folder handle; null for anything else.
    const HeldRef& folder_at(HostHandle h) const {
        static const HeldRef none;
        const Open* o = open_at(h);
        return o && o->file == INVALID_HANDLE_VALUE ? o->folder : none;
    }

    static Match find_named(const Held& dir, const std::string& name, nt::Listed& found) {
        if (nt::find(dir.handle, utf8_to_wide(name), found) != NO_ERROR) return Match::None;
        return same_dos_name(wide_to_utf8(found.name), name) ? Match::Own : Match::Other;
    }

    // What an entry just opened relative to `dir` turned out to be: a
    // reparse point Windows opened itself, or the target of a link Wine
    // followed, counts as a link; a folder or a file where the other was
    // asked for is neither.
    HostError check_opened(const Held& dir, const std::wstring& own_name, HANDLE h, bool want_folder) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info)) return last_error();
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostError::IsLink;
        const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (folder != want_folder) return want_folder ? HostError::NotFolder : HostError::NotRegular;
        if (!want_folder && GetFileType(h) != FILE_TYPE_DISK) return HostError::NotRegular;
        return leads_elsewhere(dir, own_name, h) ? HostError::IsLink : HostError::None;
    }

    // True when the entry `own_name` of `dir`, open as `h`, is not where the
    // name is: its final path is another than the folder's and the name.
    // Where the drive tells no final paths (Windows before Vista, which has
    // no links to files; a drive whose root does not answer) it is taken
    // as Windows gives it; where it does, a path that cannot be told any
    // more is refused too (under Wine: the folder moved away meanwhile).
    static bool leads_elsewhere(const Held& dir, const std::wstring& own_name, HANDLE h) {
        if (!dir.final_told) return false;
        if (!dir.final_asked) {
            dir.final_asked = true;
            if (!final_path(dir.handle, dir.final)) dir.final.clear();
        }
        std::string entry;
        if (dir.final.empty() || !final_path(h, entry)) return true;
        return !same_dos_name(entry, below(dir.final, utf8_to_ansi(wide_to_utf8(own_name))));
    }

    // The volume's serial number, as GetFileInformationByHandle gives it
    // for the files and folders on it; asked once per folder.
    static DWORD volume_of(const Held& dir) {
        if (!dir.volume_asked) {
            dir.volume_asked = true;
            BY_HANDLE_FILE_INFORMATION info;
            if (GetFileInformationByHandle(dir.handle, &info)) dir.volume = info.dwVolumeSerialNumber;
        }
        return dir.volume;
    }

    std::vector<std::unique_ptr<Open>> open_;
    std::vector<std::string> scratch_;  // the last listing
};

}  // namespace

std::shared_ptr<HostFs> make_held_fs() {
    if (!nt::available()) return nullptr;
    return std::make_shared<HeldFs>();
}

}  // namespace kt::win32
