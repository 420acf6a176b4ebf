// The native NT file calls through which the Windows host opens a name
// relative to a folder it holds open (NtCreateFile with a root folder) and
// asks a held folder for its names. Looked up in ntdll.dll at run time:
// Windows 98 has none of them, and the programs import only functions that
// Windows 98 and NT 4 both have. Every answer is a Win32 error code
// (NO_ERROR for success), as ntdll itself converts NT's status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace kt::win32::nt {

// True where ntdll.dll has every call below (Windows NT 4 and later, Wine).
bool available();

enum class Make : uint8_t { Nothing,   // open what is there
                            File,      // make a new file; fails when the name is taken
                            Folder };  // make a new folder; the same
enum class Kind : uint8_t { Any,
                            File,
                            Folder };

// Opens (or makes) `name` in the held folder `dir`, synchronous; a reparse
// point is opened itself, never what it leads to (where Windows can: Wine
// follows a Unix link all the same). An empty name opens `dir` itself
// again, a handle of its own.
DWORD open(HANDLE dir, const std::wstring& name, ACCESS_MASK access, DWORD share, Make make, Kind kind,
           DWORD attributes, HANDLE& out);

// One entry as its folder lists it: the name in its own spelling.
struct Listed {
    std::wstring name;
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME written{};
    uint64_t id = 0;  // the file's number on its volume; 0 where Windows lists none (NT 4)
};

// The entry of `dir` that Windows finds for `name` (its own name, another
// case of it, or a short 8.3 alias: the caller tells them apart);
// ERROR_FILE_NOT_FOUND when there is none, or when `name` holds a
// character a lookup would take as a pattern.
DWORD find(HANDLE dir, const std::wstring& name, Listed& out);
// Whether listings give file numbers: true until one on NT 4 found none.
bool lists_file_numbers();
// Every name in `dir` but "." and "..", in the folder's own order.
DWORD list(HANDLE dir, std::vector<std::wstring>& names);

// Renames the open entry `entry` to `name` in the held folder `to_dir`,
// replacing a file there.
DWORD rename(HANDLE entry, HANDLE to_dir, const std::wstring& name);
// Removes the open entry `entry` once its last handle is closed.
DWORD mark_for_removal(HANDLE entry);

}  // namespace kt::win32::nt
