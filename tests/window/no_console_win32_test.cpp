// A Windows program started with no console (from Explorer or the autorun)
// still tells the user about its command line: in a message box, and the
// exit code is the same as with a console.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

struct Found {
    DWORD process;
    HWND box = nullptr;
};

BOOL CALLBACK find_box(HWND window, LPARAM data) {
    Found& found = *reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != found.process || std::string(name) != "#32770") return TRUE;
    found.box = window;
    return FALSE;
}

BOOL CALLBACK collect_text(HWND child, LPARAM data) {
    char text[2048] = {};
    GetWindowTextA(child, text, sizeof text);
    *reinterpret_cast<std::string*>(data) += text;
    return TRUE;
}

// Starts the probe with `options` as Explorer would (no console, no
// handles); returns the message box's text (once it holds `expected`) and
// the exit code.
void run_without_console(const std::string& options, const std::string& expected, std::string& text, DWORD& code) {
    // The build names it by its Unix path under Wine, whose Z: is the root.
    std::string probe = KT_PROBE_WIN;
    if (probe[0] == '/') probe = "Z:" + probe;
    for (char& c : probe)
        if (c == '/') c = '\\';
    std::string command = "\"" + probe + "\" " + options;
    FreeConsole();  // nothing for the probe to attach to
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                               &start, &process));
    Found found{process.dwProcessId};
    for (int i = 0; i < 500 && !found.box; ++i) {
        EnumWindows(find_box, reinterpret_cast<LPARAM>(&found));
        if (!found.box) Sleep(20);
    }
    if (found.box) {
        // The box is found as it is made: its text may come a moment later.
        for (int i = 0; i < 100 && text.find(expected) == std::string::npos; ++i) {
            text.clear();
            EnumChildWindows(found.box, collect_text, reinterpret_cast<LPARAM>(&text));
            if (text.find(expected) == std::string::npos) Sleep(20);
        }
        PostMessageA(found.box, WM_COMMAND, IDOK, 0);
    }
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST(NoConsole, TheCommandLineAnswersInAMessageBox) {
    struct Case {
        const char* options;
        const char* text;
        DWORD code;
    } cases[] = {
        {"--bogus", "kt: unknown option \"--bogus\" (--help lists the options)", 2},
        {"--cd Z:\\no\\such\\cd", "kt: --cd: \"Z:\\no\\such\\cd\" (drive D:) is not an existing folder", 2},
        {"--version", "the platform's test probe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string text;
        DWORD code = 0;
        run_without_console(c.options, c.text, text, code);
        EXPECT_NE(text.find(c.text), std::string::npos) << "[" << text << "]";
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
