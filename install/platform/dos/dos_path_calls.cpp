#include "platform/dos/dos_path_calls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"

namespace kt {

namespace {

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

DosPathCalls::DosPathCalls(const DosDrives& drives, DosHandles& handles)
    : drives_(drives), fs_(drives.fs()), handles_(handles) {}

uint16_t DosPathCalls::writable_target(uint16_t found, const ResolvedPath& r) const {
    if (found) return found;
    if (drives_.drive(r.drive)->cdrom) return DOSERR_ACCESS_DENIED;
    return 0;
}

uint16_t DosPathCalls::create(const char* path, uint16_t attributes, dos_handle* handle) {
    ResolvedPath r;
    const uint16_t found = handle ? drives_.resolve(path, r) : 0;
    return create(found, r, attributes, handle);
}

uint16_t DosPathCalls::create(uint16_t found, const ResolvedPath& r, uint16_t attributes, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    if (uint16_t err = writable_target(found, r)) return err;
    // Only a file DOS may write is replaced: a folder, a FIFO, a device and
    // a read-only file stay (a link never gets here: the lookup refused it).
    if (r.exists && (r.entry.kind != EntryKind::File || r.entry.read_only)) return DOSERR_ACCESS_DENIED;
    if (handles_.full()) return DOSERR_TOO_MANY_OPEN;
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
    return handles_.install(file, r.drive, true, true, handle);
}

uint16_t DosPathCalls::open(const char* path, uint8_t mode, dos_handle* handle) {
    ResolvedPath r;
    const uint16_t found = handle && (mode & 7) <= DOS_OPEN_READWRITE ? drives_.resolve(path, r) : 0;
    return open(found, r, mode, handle);
}

uint16_t DosPathCalls::open(uint16_t found, const ResolvedPath& r, uint8_t mode, dos_handle* handle) {
    if (!handle) return DOSERR_INVALID_FUNCTION;
    uint8_t access_mode = mode & 7;
    if (access_mode > DOS_OPEN_READWRITE) return DOSERR_INVALID_ACCESS;
    if (found) return found;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    if (r.entry.kind != EntryKind::File) return DOSERR_ACCESS_DENIED;
    bool wants_write = access_mode != DOS_OPEN_READ;
    if (wants_write && (drives_.drive(r.drive)->cdrom || r.entry.read_only)) return DOSERR_ACCESS_DENIED;
    if (handles_.full()) return DOSERR_TOO_MANY_OPEN;
    HostAccess access = access_mode == DOS_OPEN_READ    ? HostAccess::Read
                        : access_mode == DOS_OPEN_WRITE ? HostAccess::Write
                                                        : HostAccess::ReadWrite;
    HostHandle file = NO_HOST_HANDLE;
    if (HostError err = fs_.open_file(r.folder->get(), r.name, access, file); err != HostError::None)
        return host_to_dos(err, DOSERR_ACCESS_DENIED);
    return handles_.install(file, r.drive, access_mode != DOS_OPEN_WRITE, wants_write, handle);
}

uint16_t DosPathCalls::remove(const char* path) {
    ResolvedPath r;
    const uint16_t found = drives_.resolve(path, r);
    return remove(found, r);
}

uint16_t DosPathCalls::remove(uint16_t found, const ResolvedPath& r) {
    if (uint16_t err = writable_target(found, r)) return err;
    if (!r.exists) return DOSERR_FILE_NOT_FOUND;
    if (r.entry.kind != EntryKind::File || r.entry.read_only) return DOSERR_ACCESS_DENIED;
    return host_to_dos(fs_.remove(r.folder->get(), r.name), DOSERR_ACCESS_DENIED);
}

uint16_t DosPathCalls::rename(const char* from, const char* to) {
    ResolvedPath a, b;
    const uint16_t found_from = drives_.resolve(from, a);
    const uint16_t found_to = found_from ? 0 : drives_.resolve(to, b);
    return rename(found_from, a, found_to, b);
}

uint16_t DosPathCalls::rename(uint16_t found_from, const ResolvedPath& a, uint16_t found_to,
                              const ResolvedPath& b) {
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

uint16_t DosPathCalls::mkdir(const char* path) {
    ResolvedPath r;
    const uint16_t found = drives_.resolve(path, r);
    return mkdir(found, r);
}

uint16_t DosPathCalls::mkdir(uint16_t found, const ResolvedPath& r) {
    if (uint16_t err = writable_target(found, r)) return err;
    if (r.exists) return DOSERR_ACCESS_DENIED;
    return host_to_dos(fs_.make_folder(r.folder->get(), r.name), DOSERR_ACCESS_DENIED);
}

}  // namespace kt
