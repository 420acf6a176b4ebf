// What the platform asks the host about its paths and files, written once
// per host (posix/host_paths_posix.cpp, win32/host_paths_win32.cpp) and
// used by the settings and every back end alike.
#pragma once

#include <cstdio>
#include <string>

namespace kt {

// The characters that separate folders in a host path: "/", or "\\/" on
// Windows.
const char* host_path_separators();

// The program file as the host started it (/proc/self/exe; the loader's
// module name on Windows), UTF-8.
std::string host_program_file();

// A program file's name without folder and extension ("install",
// "INSTALL"), as its user knows the program and a window's title names it;
// "Setup" when there is none.
inline std::string program_name(const std::string& program_file) {
    std::string name = program_file.substr(program_file.find_last_of("\\/:") + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("Setup") : name;
}
inline std::string host_program_name() { return program_name(host_program_file()); }

// What a host path names, links followed, found without opening it for
// reading or writing (a FIFO or a device might block or act): nothing, a
// regular file, a folder, or something else (a FIFO, a device, a socket, a
// pipe; on Windows a device name such as NUL or CON in any folder).
enum class HostPathKind { Missing,
                          File,
                          Folder,
                          Other };
HostPathKind host_path_kind(const std::string& path);

// True when a host path names something that is there but is no regular
// file (a folder, a FIFO, a device), which a read might never finish.
inline bool host_not_a_file(const std::string& path) {
    const HostPathKind kind = host_path_kind(path);
    return kind == HostPathKind::Folder || kind == HostPathKind::Other;
}

// The host's current folder; empty when it cannot be asked.
std::string host_current_folder();

// Opens `path` for writing, created or emptied, and makes sure it takes
// bytes without waiting for a reader and is a regular file (what took the
// name since it was looked at is refused too). Null with `error` set to the
// host's reason when it cannot be written.
std::FILE* host_open_for_writing(const std::string& path, std::string& error);

}  // namespace kt
