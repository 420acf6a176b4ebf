// The Windows host's two file systems (host_fs.h); make_host_fs() gives the
// first where Windows has its calls, else the second. Both look every name
// up first and take it only in its own spelling (same_dos_name): Windows'
// own lookup also matches a name in another case, through a file's short
// 8.3 alias and (under Wine) through what a Unix link leads to.
#pragma once

#include <memory>

#include "platform/host/host_fs.h"

namespace kt::win32 {

// Windows NT and later: every folder of a path it resolves is held open,
// and the folders above it with it, so that no other Windows program can
// rename or remove one while anything below is open; names are opened and
// made relative to the held folder (NtCreateFile with a root folder). Null
// where ntdll.dll lacks the calls.
std::shared_ptr<HostFs> make_held_fs();

// Windows 98, which can neither hold a folder open nor open a name relative
// to one: a folder is its full path, checked name by name as it is opened.
// Its file systems (FAT) have no links or junctions, so what a checked path
// reaches stays on its drive, below the folders the path names.
std::shared_ptr<HostFs> make_path_fs();

}  // namespace kt::win32
