// Ends an installer's run the way Windows and other programs do, for the
// end-to-end test: starts the installer in its window, walks its screens
// with Enter and, at the chosen moment, sends its window one of the
// messages that ask a program to end.
//   end_session INSTALLER MESSAGE WHEN
// MESSAGE: close (WM_CLOSE posted, as taskkill and End task ask), query
// (WM_QUERYENDSESSION sent, a log-off about to come), end (WM_ENDSESSION
// sent: the session ends once it is answered), logoff (the two in turn,
// as Windows sends them), closebox (the user's close box, WM_SYSCOMMAND).
// WHEN: a screen's number (once its heading shows: 0 drives, 1 directory,
// 2 install size, 4 finished), or a path (once the install has made it).
// Prints the installer's output as it comes and its exit code, which is
// also this program's; 1 when the moment never came.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Run {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;  // the read end of the installer's standard output
    std::string pending;      // what came but makes no whole line yet
    HWND window = nullptr;
};

bool start(Run& run, const char* installer) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&run.output, &write_end, &inherit, 0)) return false;
    SetHandleInformation(run.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = write_end;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = std::string("\"") + installer + "\"";
    const BOOL made =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &run.process);
    CloseHandle(write_end);
    return made;
}

// The next line of the installer's output; false once it has ended.
bool next_line(Run& run, std::string& line) {
    for (;;) {
        const size_t end = run.pending.find('\n');
        if (end != std::string::npos) {
            line = run.pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            run.pending.erase(0, end + 1);
            std::printf("| %s\n", line.c_str());
            std::fflush(stdout);
            return true;
        }
        char buf[512];
        DWORD n = 0;
        if (!ReadFile(run.output, buf, sizeof buf, &n, nullptr) || n == 0) return false;
        run.pending.append(buf, n);
    }
}

BOOL CALLBACK find_window(HWND window, LPARAM data) {
    Run& run = *reinterpret_cast<Run*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != run.process.dwProcessId || std::strcmp(name, "KT_VirtualPc") != 0) return TRUE;
    run.window = window;
    return FALSE;
}

// Enter, as Windows posts it for the key: the press, then its character.
void press_enter(HWND window) {
    const LPARAM scan = 1 | 0x1C << 16;
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, scan);
    PostMessageA(window, WM_CHAR, '\r', scan);
    PostMessageA(window, WM_KEYUP, VK_RETURN, scan | 0xC0000000);
}

// Reads the output up to the heading of `screen`, pressing Enter on every
// screen before it but the installation's (where it would abort); false
// when the installer ended first.
bool reach_screen(Run& run, int screen) {
    const std::string heading = "== Screen " + std::to_string(screen) + ":";
    std::string line;
    while (next_line(run, line)) {
        if (line.rfind("== Screen ", 0) != 0) continue;
        if (!run.window) EnumWindows(find_window, reinterpret_cast<LPARAM>(&run));
        if (line.rfind(heading, 0) == 0) return run.window != nullptr;
        if (run.window && line.rfind("== Screen 3:", 0) != 0) press_enter(run.window);
    }
    return false;
}

void send(HWND window, const std::string& message) {
    constexpr LPARAM LOGOFF = static_cast<LPARAM>(ENDSESSION_LOGOFF);
    DWORD_PTR answer = 0;
    if (message == "close") PostMessageA(window, WM_CLOSE, 0, 0);
    if (message == "closebox") PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (message == "query" || message == "logoff") {
        SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, LOGOFF, SMTO_NORMAL, 5000, &answer);
        std::printf("WM_QUERYENDSESSION answered %lu\n", static_cast<unsigned long>(answer));
    }
    if (message == "end" || message == "logoff")
        SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, LOGOFF, SMTO_NORMAL, 5000, &answer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: end_session INSTALLER MESSAGE WHEN\n", stderr);
        return 2;
    }
    const std::string message = argv[2], when = argv[3];
    Run run;
    if (!start(run, argv[1])) {
        std::fprintf(stderr, "end_session: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    const bool at_screen = when.size() == 1 && when[0] >= '0' && when[0] <= '4';
    bool came = reach_screen(run, at_screen ? when[0] - '0' : 3);
    if (came && !at_screen) {
        // The installation runs: wait for its file, reading on so that the
        // installer never waits for its console.
        while (GetFileAttributesA(when.c_str()) == INVALID_FILE_ATTRIBUTES &&
               WaitForSingleObject(run.process.hProcess, 1) == WAIT_TIMEOUT) {
            DWORD waiting = 0;
            std::string line;
            if (PeekNamedPipe(run.output, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) next_line(run, line);
        }
        came = GetFileAttributesA(when.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    if (came) send(run.window, message);
    std::string line;
    while (next_line(run, line)) {
        // An error's dialog, or a screen reached after all, answered as a person would.
        if (line.rfind("== ", 0) == 0 && run.window) press_enter(run.window);
    }
    if (WaitForSingleObject(run.process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(run.process.hProcess, 99);
    DWORD code = 1;
    GetExitCodeProcess(run.process.hProcess, &code);
    std::printf("exit code %lu%s\n", code, came ? "" : " (the moment never came)");
    return came ? static_cast<int>(code) : 1;
}
