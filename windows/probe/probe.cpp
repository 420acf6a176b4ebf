// A stand-in for the programs the autorun starts, for the end-to-end test.
// Copied under several names; its role is its own file name:
//   INSTALL.EXE  records, then stays until "probe.end" appears beside it
//                (which it removes), so the test can watch a blocked autorun;
//   anything else (NOTEPAD.EXE, a decoy) records and ends at once.
// Each run appends one line "module|working directory|command line" to
// <NAME>.log beside the program.
#include <windows.h>

#include <cctype>
#include <string>

namespace {
std::string own_path() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string folder_of(const std::string& path) {
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string base_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('\\') + 1);
    name = name.substr(0, name.find_last_of('.'));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void record(const std::string& log, const std::string& line) {
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string self = own_path();
    const std::string folder = folder_of(self);
    const std::string role = base_name(self);
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof directory, directory);
    record(folder + role + ".log", self + "|" + directory + "|" + GetCommandLineA() + "\n");
    if (role != "INSTALL") return 0;

    const std::string end_mark = folder + "probe.end";
    // Ends on its own after two minutes so a broken test cannot leave it behind.
    for (int waited = 0; waited < 1200; ++waited) {
        if (GetFileAttributesA(end_mark.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(end_mark.c_str());
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
