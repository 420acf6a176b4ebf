/*
 * Opens, lists, renames and removes files relative to folder handles, through NT functions looked
 * up in ntdll.dll at run time. Callers must see available() return true first, since the other
 * calls use the looked-up pointers without a check. Listing and lookup each reopen the folder
 * through open() with an empty name, fetch records with query() and decode them with record_at().
 * These last two share lists_ids, which tells which record layout the buffer holds. Failed
 * statuses pass through answer(), so callers see Win32 codes.
 */
#include "platform/win32/nt_files.h"

#include <winternl.h>

#include <cstring>

namespace kt::win32::nt {
namespace {

using QueryDirectoryFn = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                          FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);

struct Calls {
    // decltype takes only the type of the declared function, so naming it here does not make the
    // program import it.
    decltype(&NtCreateFile) create = optional_function_as<decltype(&NtCreateFile)>("ntdll.dll", "NtCreateFile");
    QueryDirectoryFn query = optional_function_as<QueryDirectoryFn>("ntdll.dll", "NtQueryDirectoryFile");
    decltype(&NtSetInformationFile) set_information =
        optional_function_as<decltype(&NtSetInformationFile)>("ntdll.dll", "NtSetInformationFile");
    decltype(&RtlNtStatusToDosError) to_win32 =
        optional_function_as<decltype(&RtlNtStatusToDosError)>("ntdll.dll", "RtlNtStatusToDosError");
};

// The lookups run once, at the first call, and their results stay for the life of the process.
const Calls& calls() {
    static const Calls c;
    return c;
}

constexpr NTSTATUS INVALID_INFO_CLASS = static_cast<NTSTATUS>(0xC0000003);

// NT's warnings are negative as well as its errors, so the end of a listing also goes through the
// conversion and comes out as ERROR_NO_MORE_FILES.
DWORD answer(NTSTATUS status) { return status >= 0 ? NO_ERROR : calls().to_win32(status); }

// The result borrows the characters of `s`, which must outlive it unchanged. Lengths are in bytes,
// not characters: "abc" gives 6. They are 16 bits wide, so a name can have at most 32767
// characters.
UNICODE_STRING counted(const std::wstring& s) {
    UNICODE_STRING u;
    u.Buffer = const_cast<PWSTR>(s.c_str());
    u.Length = u.MaximumLength = static_cast<USHORT>(s.size() * sizeof(WCHAR));
    return u;
}

// A fresh handle of the folder for one listing: Windows keeps a listing's
// pattern and place with the handle it was first asked of.
struct Lister {
    explicit Lister(HANDLE dir)
        : error(open(dir, L"", FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     Make::Nothing, Kind::Folder, 0, handle)) {}
    ~Lister() {
        if (error == NO_ERROR) CloseHandle(handle);
    }
    // A copy would close the same handle a second time.
    Lister(const Lister&) = delete;
    Lister& operator=(const Lister&) = delete;
    // Must stay declared before `error`: members are initialised in this order, and open() stores
    // the handle while `error` is being initialised. The other way round, this default would
    // overwrite the opened handle.
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error;
};

// Whether the folder listing with file numbers works here (not on NT 4);
// learnt at the first listing.
bool lists_ids = true;

// One batch of a listing into `buffer`: the records with file numbers
// where Windows has them.
NTSTATUS query(HANDLE folder, void* buffer, ULONG size, UNICODE_STRING* pattern, bool single, bool restart) {
    IO_STATUS_BLOCK io{};
    if (lists_ids) {
        const NTSTATUS s = calls().query(folder, nullptr, nullptr, nullptr, &io, buffer, size,
                                         FileIdBothDirectoryInformation, single, pattern, restart);
        if (s != INVALID_INFO_CLASS) return s;
        // Cleared before the second request, so that record_at() reads the batch in the layout
        // that request fills in.
        lists_ids = false;
    }
    return calls().query(folder, nullptr, nullptr, nullptr, &io, buffer, size, FileBothDirectoryInformation, single,
                         pattern, restart);
}

// Copies only the fixed part before FileName. The name follows it in the buffer without a
// terminator, its length given in bytes: 10 bytes make 5 characters.
template <typename Record>
ULONG read_record(const char* at, Listed& out) {
    Record r;
    std::memcpy(&r, at, offsetof(Record, FileName));
    out.name.assign(reinterpret_cast<const WCHAR*>(at + offsetof(Record, FileName)), r.FileNameLength / sizeof(WCHAR));
    out.attributes = r.FileAttributes;
    out.size = static_cast<uint64_t>(r.EndOfFile.QuadPart);
    out.written.dwLowDateTime = static_cast<DWORD>(r.LastWriteTime.QuadPart);
    out.written.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(r.LastWriteTime.QuadPart) >> 32);
    if constexpr (requires { r.FileId; })
        out.id = static_cast<uint64_t>(r.FileId.QuadPart);
    else
        out.id = 0;
    return r.NextEntryOffset;
}

// Reads the record of a batch at `at`; the offset of the next, 0 at the end.
ULONG record_at(const char* at, Listed& out) {
    return lists_ids ? read_record<FILE_ID_BOTH_DIR_INFORMATION>(at, out)
                     : read_record<FILE_BOTH_DIR_INFORMATION>(at, out);
}

}  // namespace

bool available() {
    const Calls& c = calls();
    return c.create && c.query && c.set_information && c.to_win32;
}

DWORD open(HANDLE dir, const std::wstring& name, ACCESS_MASK access, DWORD share, Make make, Kind kind,
           DWORD attributes, HANDLE& out) {
    out = INVALID_HANDLE_VALUE;
    UNICODE_STRING u = counted(name);
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &u, OBJ_CASE_INSENSITIVE, dir, nullptr);
    IO_STATUS_BLOCK io{};
    ULONG options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;
    // Kind::File with Make::Folder, or the reverse, would set both type flags, a combination NT
    // rejects.
    if (kind == Kind::File || make == Make::File) options |= FILE_NON_DIRECTORY_FILE;
    if (kind == Kind::Folder || make == Make::Folder) options |= FILE_DIRECTORY_FILE;
    const ULONG disposition = make == Make::Nothing ? FILE_OPEN : FILE_CREATE;
    HANDLE h = nullptr;
    // Synchronous handles need SYNCHRONIZE access, so it is added to whatever the caller asks for.
    const NTSTATUS s = calls().create(&h, access | SYNCHRONIZE, &oa, &io, nullptr, attributes, share, disposition,
                                      options, nullptr, 0);
    if (s < 0) return answer(s);
    out = h;
    return NO_ERROR;
}

DWORD find(HANDLE dir, const std::wstring& name, Listed& out) {
    // NT takes these as a pattern's wildcards; no entry has them in its name.
    if (name.empty() || name.find_first_of(L"*?<>\"") != std::wstring::npos) return ERROR_FILE_NOT_FOUND;
    Lister folder(dir);
    if (folder.error != NO_ERROR) return folder.error;
    // Room for one record with a name of over 520 characters, aligned for the record's 64-bit
    // fields.
    alignas(8) char buffer[sizeof(FILE_ID_BOTH_DIR_INFORMATION) + 2 * MAX_PATH * sizeof(WCHAR)];
    UNICODE_STRING pattern = counted(name);
    const NTSTATUS s = query(folder.handle, buffer, sizeof buffer, &pattern, true, true);
    if (s < 0) {
        const DWORD e = answer(s);
        return e == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : e;
    }
    record_at(buffer, out);
    return NO_ERROR;
}

bool lists_file_numbers() { return lists_ids; }

DWORD list(HANDLE dir, std::vector<std::wstring>& names) {
    names.clear();
    Lister folder(dir);
    if (folder.error != NO_ERROR) return folder.error;
    std::vector<char> buffer(64 * 1024);
    Listed entry;
    // Only the first request restarts the listing; later ones continue from the place kept with
    // the handle.
    for (bool first = true;; first = false) {
        const NTSTATUS s = query(folder.handle, buffer.data(), static_cast<ULONG>(buffer.size()), nullptr, false, first);
        if (s < 0) {
            const DWORD e = answer(s);
            // Running out of entries is the normal way out. On a real failure, `names` keeps what
            // earlier batches gave.
            return e == ERROR_NO_MORE_FILES || e == ERROR_FILE_NOT_FOUND ? NO_ERROR : e;
        }
        for (size_t at = 0;;) {
            const ULONG next = record_at(buffer.data() + at, entry);
            if (entry.name != L"." && entry.name != L"..") names.push_back(entry.name);
            if (next == 0) break;
            // Offsets count from the current record, not from the start of the buffer.
            at += next;
        }
    }
}

// NT requires `entry` to have been opened with DELETE access, here and in mark_for_removal().
DWORD rename(HANDLE entry, HANDLE to_dir, const std::wstring& name) {
    const size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + name.size() * sizeof(WCHAR);
    std::vector<char> buffer(size + sizeof(WCHAR));
    FILE_RENAME_INFORMATION head{};
    head.ReplaceIfExists = TRUE;
    // With a root folder set, NT takes the name as relative to it, so no full path is needed.
    head.RootDirectory = to_dir;
    head.FileNameLength = static_cast<ULONG>(name.size() * sizeof(WCHAR));
    std::memcpy(buffer.data(), &head, offsetof(FILE_RENAME_INFORMATION, FileName));
    std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFORMATION, FileName), name.data(),
                name.size() * sizeof(WCHAR));
    IO_STATUS_BLOCK io{};
    return answer(calls().set_information(entry, &io, buffer.data(), static_cast<ULONG>(size), FileRenameInformation));
}

DWORD mark_for_removal(HANDLE entry) {
    FILE_DISPOSITION_INFORMATION gone{TRUE};
    IO_STATUS_BLOCK io{};
    return answer(calls().set_information(entry, &io, &gone, sizeof gone, FileDispositionInformation));
}

}  // namespace kt::win32::nt
