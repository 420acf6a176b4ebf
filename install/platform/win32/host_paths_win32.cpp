// The Windows host's paths: the program file from the loader, the ANSI
// file functions Windows 98 has.
#include <io.h>

#include <cerrno>
#include <cstring>

#include "platform/host/host_paths.h"
#include "platform/win32/win32.h"

namespace kt {

const char* host_path_separators() { return "\\/"; }

std::string host_program_file() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "INSTALL.EXE";
    return win32::ansi_to_utf8(std::string(path, n));
}

HostPathKind host_path_kind(const std::string& path) {
    const std::string ansi = win32::utf8_to_ansi(path);
    // A device name (NUL, CON, COM1 in any folder) and the pipes' names are
    // Windows' device paths: never opened here, as opening a pipe takes it.
    char full[MAX_PATH + 1];
    char* file_part = nullptr;
    const DWORD n = GetFullPathNameA(ansi.c_str(), MAX_PATH, full, &file_part);
    if (n > 0 && n < MAX_PATH && std::strncmp(full, "\\\\.\\", 4) == 0) return HostPathKind::Other;
    // Opened for no access at all, which reads nothing and blocks on no
    // FIFO: only a disk file or folder is one (Wine shows a Unix FIFO or
    // device as neither, and gives no attributes for them).
    HANDLE h = CreateFileA(ansi.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!disk) return HostPathKind::Other;
        return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? HostPathKind::Folder : HostPathKind::File;
    }
    // What cannot be opened (no rights to it) is what its attributes say.
    const DWORD attributes = GetFileAttributesA(ansi.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return HostPathKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? HostPathKind::Folder : HostPathKind::File;
}

std::string host_current_folder() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, path);
    if (n == 0 || n >= MAX_PATH) return {};
    return win32::ansi_to_utf8(std::string(path, n));
}

std::FILE* host_open_for_writing(const std::string& path, std::string& error) {
    const std::string ansi = win32::utf8_to_ansi(path);
    std::FILE* file = std::fopen(ansi.c_str(), "wb");
    if (!file) {
        // The C runtime says "permission denied" for a folder, as Windows does.
        error = host_path_kind(path) == HostPathKind::Folder ? "it is a folder" : std::strerror(errno);
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        error = "it is no regular file";
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace kt
