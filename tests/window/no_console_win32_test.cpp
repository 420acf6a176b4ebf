// A Windows program started with no console (from Explorer or the autorun)
// still tells the user about its command line: in a message box, and the
// exit code is the same as with a console.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <functional>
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

// Asked by message: GetWindowTextA gives another process's controls only
// their captions.
BOOL CALLBACK collect_text(HWND child, LPARAM data) {
    std::string text(static_cast<size_t>(SendMessageA(child, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(
        SendMessageA(child, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    *reinterpret_cast<std::string*>(data) += text;
    return TRUE;
}

// Starts the probe with `options` as Explorer would (no console, no
// handles); returns the message box's text (once it holds `expected`) and
// the exit code; `look` sees the box before it is closed.
void run_without_console(const std::string& options, const std::string& expected, std::string& text, DWORD& code,
                         const std::function<void(HWND)>& look = {}) {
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
        if (look) look(found.box);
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

// The help is longer than a message box can show on a small screen: a
// window no larger than the work area scrolls it, its OK button inside,
// and it says what each setting defaults to on Windows.
TEST(NoConsole, TheHelpScrollsInAWindowThatFitsTheScreen) {
    std::string text;
    DWORD code = 1;
    RECT box{}, ok{}, work{};
    bool scrolls = false;
    run_without_console("--help", "Exit codes:", text, code, [&](HWND window) {
        GetWindowRect(window, &box);
        GetWindowRect(GetDlgItem(window, IDOK), &ok);
        HWND field = GetDlgItem(window, 100);
        scrolls = field && (GetWindowLongA(field, GWL_STYLE) & WS_VSCROLL) != 0;
    });
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(scrolls);
    for (const RECT& r : {box, ok}) {
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
    }
    EXPECT_TRUE(ok.left >= box.left && ok.right <= box.right && ok.bottom <= box.bottom);
    // The whole text, with Windows' own defaults, wherever its lines break.
    std::string words;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!words.empty() && words.back() != ' '))
            words += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    EXPECT_EQ(words.rfind("Usage: ", 0), 0u) << words;
    EXPECT_NE(words.find("default Windows' own drives under their letters"), std::string::npos) << words;
    EXPECT_NE(words.find("default from the user's locale"), std::string::npos);
    EXPECT_NE(words.find("gdi (a window) or headless; default: the gdi window unless a script is given"),
              std::string::npos);
    EXPECT_NE(words.find("Exit codes:"), std::string::npos);
    EXPECT_EQ(words.find("$HOME"), std::string::npos);
    EXPECT_EQ(words.find("IMAGE.iso"), std::string::npos);  // a Windows build reads no images
}

}  // namespace
