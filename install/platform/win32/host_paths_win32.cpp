// The Windows host's paths: the program file from the loader, the ANSI
// file functions Windows 98 has.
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

bool host_not_a_file(const std::string& path) {
    const std::string ansi = win32::utf8_to_ansi(path);
    const DWORD attributes = GetFileAttributesA(ansi.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    // A device name (CON, NUL, COM1) answers in every folder; only a disk file is a file.
    HANDLE h = CreateFileA(ansi.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return !disk;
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
        const DWORD attributes = GetFileAttributesA(ansi.c_str());
        error = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "is a folder"
                                                                                                 : std::strerror(errno);
    }
    return file;
}

}  // namespace kt
