// An attacker inside the installer's Wine prefix, for the race test: while
// an install runs it moves the install folder and the folders below it away,
// one at a time, puts a plain folder, a junction or a symbolic link to an
// outside folder in its place for a millisecond, then puts everything back.
// The installer must either finish or stop with its error; nothing may
// reach the outside folder.
//   race_folders INSTALL_FOLDER OUTSIDE_FOLDER STOP_FILE DELAY_MS
// Starts DELAY_MS after the install folder first appears, so that a sweep
// of runs meets every stage of the install; runs until STOP_FILE exists (or
// two minutes have passed), then prints what it managed: "moved=N
// refused=N folder=N junction=N link=N" (Wine 8.0 makes neither junctions
// nor links: it refuses the one and only pretends to make the other).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// FSCTL_SET_REPARSE_POINT's mount point buffer, as the Windows SDK's
// REPARSE_DATA_BUFFER lays it out.
struct MountPoint {
    DWORD tag;
    WORD data_length, reserved;
    WORD substitute_offset, substitute_length, print_offset, print_length;
    WCHAR names[2 * MAX_PATH + 8];
};
constexpr DWORD SET_REPARSE_POINT = 0x000900A4;
constexpr DWORD MOUNT_POINT_TAG = 0xA0000003;

std::wstring wide(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return w;
}

bool is_reparse_point(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction at `at` leading to `target`; false where the file system (or
// Wine) makes none.
bool make_junction(const std::string& at, const std::string& target) {
    if (!CreateDirectoryA(at.c_str(), nullptr)) return false;
    HANDLE h = CreateFileA(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (h != INVALID_HANDLE_VALUE) {
        const std::wstring substitute = L"\\??\\" + wide(target);
        MountPoint m{};
        m.tag = MOUNT_POINT_TAG;
        m.substitute_length = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
        m.print_offset = static_cast<WORD>(m.substitute_length + sizeof(WCHAR));
        substitute.copy(m.names, substitute.size());
        m.data_length = static_cast<WORD>(8 + m.print_offset + sizeof(WCHAR));
        DWORD done = 0;
        made = DeviceIoControl(h, SET_REPARSE_POINT, &m, 8 + m.data_length, nullptr, 0, &done, nullptr) &&
               is_reparse_point(at);
        CloseHandle(h);
    }
    if (!made) RemoveDirectoryA(at.c_str());
    return made;
}

// A symbolic link to a folder (Vista and later; Wine may only pretend).
bool make_link(const std::string& at, const std::string& target) {
    using LinkFn = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto fn = reinterpret_cast<LinkFn>(
        reinterpret_cast<void (*)()>(kernel ? GetProcAddress(kernel, "CreateSymbolicLinkA") : nullptr));
    constexpr DWORD FOLDER = 1;  // SYMBOLIC_LINK_FLAG_DIRECTORY
    if (!fn || !fn(at.c_str(), target.c_str(), FOLDER)) return false;
    if (is_reparse_point(at)) return true;
    RemoveDirectoryA(at.c_str());  // whatever a pretended link left
    return false;
}

// The install folder and every real folder below it, deepest last.
void folders_below(const std::string& folder, std::vector<std::string>& out) {
    out.push_back(folder);
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> subs;
    do {
        const std::string name = f.cFileName;
        if (name != "." && name != ".." && (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            subs.push_back(folder + "\\" + name);
    } while (FindNextFileA(h, &f));
    FindClose(h);
    for (const std::string& s : subs) folders_below(s, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: race_folders INSTALL_FOLDER OUTSIDE_FOLDER STOP_FILE DELAY_MS\n", stderr);
        return 2;
    }
    const std::string install = argv[1], outside = argv[2], stop = argv[3];
    const std::string parent = install.substr(0, install.find_last_of('\\'));
    int moved = 0, refused = 0, folders = 0, junctions = 0, links = 0;
    const DWORD end = GetTickCount() + 120000;
    auto stopped = [&] { return GetFileAttributesA(stop.c_str()) != INVALID_FILE_ATTRIBUTES || GetTickCount() >= end; };
    while (!stopped() && GetFileAttributesA(install.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(1);
    Sleep(static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)));
    unsigned turn = 0;
    while (!stopped()) {
        std::vector<std::string> targets;
        if (GetFileAttributesA(install.c_str()) != INVALID_FILE_ATTRIBUTES && !is_reparse_point(install))
            folders_below(install, targets);
        if (targets.empty()) {
            Sleep(1);
            continue;
        }
        const std::string& target = targets[turn % targets.size()];
        const unsigned kind = turn / static_cast<unsigned>(targets.size()) % 3;
        ++turn;
        const std::string stash = parent + "\\RACE" + std::to_string(turn);
        if (!MoveFileA(target.c_str(), stash.c_str())) {
            ++refused;
            continue;
        }
        ++moved;
        bool planted = false;
        if (kind == 1 && make_junction(target, outside)) {
            ++junctions;
            planted = true;
        } else if (kind == 2 && make_link(target, outside)) {
            ++links;
            planted = true;
        } else if (CreateDirectoryA(target.c_str(), nullptr)) {
            ++folders;
            planted = true;
        }
        Sleep(1);
        // Back as it was, where nothing was made in the stand-in meanwhile.
        if (!planted || RemoveDirectoryA(target.c_str())) MoveFileA(stash.c_str(), target.c_str());
        Sleep(1);
    }
    std::printf("moved=%d refused=%d folder=%d junction=%d link=%d\n", moved, refused, folders, junctions, links);
    return 0;
}
