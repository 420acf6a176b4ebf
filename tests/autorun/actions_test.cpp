// What the buttons do: WM_COMMAND routing, the installer's command line and
// working directory, the wait, and the viewer.
#include "actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "autorun_window.h"
#include "test_support.h"

namespace {
// --- recorders standing in for the process services
struct Recorded {
    std::string directory = "C:\\GAMES";
    // Any other value is returned as it is, and the caller's buffer stays untouched.
    DWORD directory_result = 0;  // 0: the length of `directory`
    BOOL create_result = TRUE;
    int directory_reads = 0;
    int creations = 0;
    std::string application_name, command_line, working_directory;
    // From here to startup_rest_zero the starting values are ones the launch test rejects, so a
    // field that fake_create never filled cannot pass by chance.
    BOOL inherit = -1;
    DWORD flags = 0;
    void* environment = reinterpret_cast<void*>(1);
    bool security_given = true;
    DWORD startup_size = 0;
    bool startup_rest_zero = false;
    std::vector<std::string> events;  // wait and close calls, in order
    std::vector<std::pair<std::string, UINT>> viewers;
};
Recorded rec;
const HANDLE kProcess = reinterpret_cast<HANDLE>(0x4440);
const HANDLE kThread = reinterpret_cast<HANDLE>(0x5550);

// Only the two handles that fake_create gives out have names; a wrong handle shows up as "other"
// in the event list.
std::string handle_name(HANDLE h) {
    return h == kProcess ? "process" : h == kThread ? "thread"
                                                    : "other";
}

// Copies the directory only when it fits with its NUL, and returns its length without the NUL. An
// empty directory therefore returns 0, which is how GetCurrentDirectoryA reports failure.
DWORD WINAPI fake_directory(DWORD size, LPSTR buffer) {
    ++rec.directory_reads;
    if (rec.directory_result == 0 && rec.directory.size() < size) lstrcpyA(buffer, rec.directory.c_str());
    return rec.directory_result ? rec.directory_result : static_cast<DWORD>(rec.directory.size());
}

BOOL WINAPI fake_create(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                        LPSECURITY_ATTRIBUTES thread_security, BOOL inherit, DWORD flags, LPVOID environment,
                        LPCSTR directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info) {
    ++rec.creations;
    // Null pointers are stored as "(none)", so they stay distinct from empty strings.
    rec.application_name = application_name ? application_name : "(none)";
    rec.command_line = command_line ? command_line : "(none)";
    rec.working_directory = directory ? directory : "(none)";
    rec.security_given = process_security || thread_security;
    rec.inherit = inherit;
    rec.flags = flags;
    rec.environment = environment;
    rec.startup_size = startup->cb;
    // Everything but cb must be zero: the caller's structure is compared byte for byte with a
    // zeroed one that has the same cb.
    STARTUPINFOA zero{};
    zero.cb = startup->cb;
    rec.startup_rest_zero = std::memcmp(&zero, startup, sizeof zero) == 0;
    // The arguments are recorded before this return, so a refused start still counts in creations;
    // info is left unfilled.
    if (!rec.create_result) return FALSE;
    info->hProcess = kProcess;
    info->hThread = kThread;
    return TRUE;
}

// What arrives for the windows while the wait lasts (see below).
void (*during_wait)() = nullptr;

// Returns at once as if the process had ended. during_wait runs inside the call, so what it posts
// is already queued when the click's handler goes on.
DWORD WINAPI fake_wait(HANDLE handle, DWORD timeout) {
    rec.events.push_back("wait " + handle_name(handle) + (timeout == INFINITE ? " forever" : " briefly"));
    if (during_wait) during_wait();
    return WAIT_OBJECT_0;
}

BOOL WINAPI fake_close(HANDLE handle) {
    rec.events.push_back("close " + handle_name(handle));
    return TRUE;
}

UINT WINAPI fake_exec(LPCSTR command, UINT show) {
    rec.viewers.emplace_back(command, show);
    // WinExec reports success with a value above 31.
    return 33;
}

// Runs each test on a real window while recorders replace the process services. Commands are sent
// with SendMessageA, which returns only after the handler has finished, so rec can be checked
// straight away.
class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        rec = Recorded{};
        // Kept so that TearDown can put the real services back, and so that the last test can use
        // them.
        saved = action_calls;
        action_calls = {fake_directory, fake_create, fake_wait, fake_close, fake_exec};
        prepare_application();
        object = new AutorunWindow;
        ASSERT_NE(object->hwnd, nullptr);
        window = object->hwnd;
        pump_messages();
    }
    void TearDown() override {
        during_wait = nullptr;
        action_calls = saved;
        if (IsWindow(window)) DestroyWindow(window);
        MSG msg;
        // A WM_QUIT still in the thread's queue would otherwise reach the next test.
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // Takes the WM_CLOSE out of the queue as it looks, so the window never handles it and stays
    // open for the next case.
    bool close_was_posted() {
        MSG msg;
        return PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
    }
    ActionCalls saved{};
    AutorunWindow* object = nullptr;
    HWND window = nullptr;
};

TEST_F(Actions, CommandsActOnClicksOfTheFourIdentifiersOnly) {
    enum class Effect { none,
                        launch,
                        close,
                        readme,
                        updates };
    struct Case {
        WORD notification, id;
        Effect effect;
    };
    // Ids 1 and 5 lie just beside valid ones. The last four rows pair a valid id with a
    // notification other than BN_CLICKED, so a handler that looked at the id alone would fail.
    const Case cases[] = {
        {BN_CLICKED, 0, Effect::launch},
        {BN_CLICKED, 2, Effect::close},
        {BN_CLICKED, 3, Effect::readme},
        {BN_CLICKED, 4, Effect::updates},
        {BN_CLICKED, 1, Effect::none},
        {BN_CLICKED, 5, Effect::none},
        {BN_CLICKED, 0xFFFF, Effect::none},
        {1, 0, Effect::none},
        {BN_DOUBLECLICKED, 2, Effect::none},
        {BN_SETFOCUS, 3, Effect::none},
        {0x8000, 4, Effect::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "notification " << c.notification << ", id " << c.id);
        rec = Recorded{};
        // WM_COMMAND carries the id in the low word of wParam and the notification in the high
        // word.
        EXPECT_EQ(SendMessageA(window, WM_COMMAND, MAKEWPARAM(c.id, c.notification), 0), 0);
        // Reading the current directory is the first trace a launch leaves in the recorder.
        EXPECT_EQ(rec.directory_reads > 0, c.effect == Effect::launch);
        EXPECT_EQ(close_was_posted(), c.effect == Effect::close);
        std::vector<std::pair<std::string, UINT>> viewers;
        if (c.effect == Effect::readme) viewers = {{"NOTEPAD README.TXT", SW_SHOW}};
        if (c.effect == Effect::updates) viewers = {{"NOTEPAD UPDATES.TXT", SW_SHOW}};
        EXPECT_EQ(rec.viewers, viewers);
        EXPECT_TRUE(IsWindow(window));
    }
}

TEST_F(Actions, ViewerStartsAgainOnEveryClick) {
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
    EXPECT_EQ(rec.viewers.size(), 2u);
}

TEST_F(Actions, InstallerPathCommandLineAndWorkingDirectory) {
    struct Case {
        std::string directory, path;
    };
    // The root already ends in a backslash, so the path must gain only the file name; the others
    // need a separator as well.
    const Case cases[] = {
        {"D:\\", "D:\\INSTALL.EXE"},
        {"C:\\GAMES", "C:\\GAMES\\INSTALL.EXE"},
        // Unquoted, this would run C:\Program.exe first.
        {"C:\\Program Files\\Kestrane CD", "C:\\Program Files\\Kestrane CD\\INSTALL.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        rec = Recorded{};
        rec.directory = c.directory;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        ASSERT_EQ(rec.creations, 1);
        EXPECT_EQ(rec.application_name, c.path);
        EXPECT_EQ(rec.command_line, "\"" + c.path + "\"");
        EXPECT_EQ(rec.working_directory, c.directory) << "the directory as read, unchanged";
        EXPECT_FALSE(rec.security_given);
        EXPECT_EQ(rec.inherit, FALSE);
        EXPECT_EQ(rec.flags, static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(rec.environment, nullptr);
        // 68 bytes is the size of STARTUPINFOA with 4-byte pointers, so this holds in a 32-bit
        // build only.
        EXPECT_EQ(rec.startup_size, 68u);
        EXPECT_TRUE(rec.startup_rest_zero);
        // Both handles are closed, and only after the installer has ended.
        const std::vector<std::string> events = {"wait process forever", "close thread", "close process"};
        EXPECT_EQ(rec.events, events);
        EXPECT_TRUE(IsWindow(window)) << "the window stays for another install";
    }
}

TEST_F(Actions, InstallerIsNotStartedWhenTheDirectoryCannotBeUsed) {
    struct Case {
        const char* why;
        std::string directory;
        DWORD directory_result;
    };
    // 0xFFFFFFFF is a marker for a failed read, needed because 0 already means "use the length".
    // The third directory has 3 + 249 = 252 characters, one over the limit of 251; the fourth
    // still has 253 without its backslash.
    const Case cases[] = {
        {"the directory cannot be read", "C:\\GAMES", 0xFFFFFFFF},
        {"the directory needs a bigger buffer", "C:\\GAMES", 300},
        {"no room for \\INSTALL.EXE", "C:\\" + std::string(249, 'A'), 0},
        {"no room even with its final backslash removed", "C:\\" + std::string(250, 'A') + "\\", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rec = Recorded{};
        rec.directory = c.directory;
        // Turns the marker into a result of 0 with an empty directory, which makes fake_directory
        // return 0. The 300 passes through unchanged.
        rec.directory_result = c.directory_result == 0xFFFFFFFF ? 0 : c.directory_result;
        if (c.directory_result == 0xFFFFFFFF) rec.directory.clear();
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        // One read only: a result that asks for a bigger buffer is not followed by a second try.
        EXPECT_EQ(rec.directory_reads, 1);
        EXPECT_EQ(rec.creations, 0);
        EXPECT_TRUE(rec.events.empty());
    }
}

// Messages queued while the installer runs: a second click on Install and
// one on View Readme, keys, a click on the caption, and a message that is
// no input at all.
HWND queue_window = nullptr, queue_install = nullptr, queue_readme = nullptr;
// Lies outside the mouse and keyboard message ranges, so it must survive when queued input is
// dropped.
constexpr UINT kNotInput = WM_APP + 7;
// Called by fake_wait. It posts rather than sends, so the messages lie in the queue until someone
// fetches them.
void queue_while_waiting() {
    for (HWND button : {queue_install, queue_readme}) {
        // A press and release inside the button make a full click, which would send its command if
        // dispatched.
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    PostMessageA(queue_window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    PostMessageA(queue_window, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(queue_window, WM_CHAR, ' ', 0);
    PostMessageA(queue_window, WM_KEYUP, VK_SPACE, 0);
    // Bit 29 of lParam says that Alt is held, which makes this Alt+F4.
    PostMessageA(queue_window, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    PostMessageA(queue_window, WM_NCLBUTTONDOWN, HTCLOSE, 0);
    PostMessageA(queue_window, WM_NCLBUTTONUP, HTCLOSE, 0);
    PostMessageA(queue_window, kNotInput, 0, 0);
}

TEST_F(Actions, InputQueuedWhileTheInstallerRanIsDropped) {
    queue_window = window;
    queue_install = object->buttonInstall;
    queue_readme = object->buttonReadme;
    during_wait = queue_while_waiting;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
    ASSERT_EQ(rec.creations, 1);

    std::vector<UINT> left;
    MSG msg;
    // A null window takes messages for the buttons as well as the main window. They are collected
    // without being dispatched, so a click that survived appears in the list. WM_PAINT and
    // WM_TIMER are skipped because Windows generates them when the queue is read.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_PAINT && msg.message != WM_TIMER) left.push_back(msg.message);
    EXPECT_EQ(left, std::vector<UINT>{kNotInput}) << "only what is not input stays queued";
    EXPECT_EQ(rec.creations, 1) << "no second installer";
    EXPECT_TRUE(rec.viewers.empty());
    EXPECT_TRUE(IsWindow(window));
}

// A failed start yields no process handles, so there is nothing to wait for or close.
TEST_F(Actions, FailedStartWaitsForNothingAndClosesNothing) {
    rec.create_result = FALSE;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
    EXPECT_EQ(rec.creations, 1);
    EXPECT_TRUE(rec.events.empty());
}

TEST(InstallerCommand, LongestDirectoryThatFits) {
    struct Case {
        std::string directory;
        bool fits;
    };
    // With the 12 characters of "\INSTALL.EXE" and the NUL this needs 251 + 12 + 1 = 264 bytes.
    const std::string longest = "C:\\" + std::string(248, 'B');  // 251 characters
    // Rows two and three both have 252 characters. The first of them fits because its final
    // backslash serves as the separator; the other needs one more byte than there is. An empty
    // directory gives "\INSTALL.EXE".
    const Case cases[] = {
        {longest, true},
        {longest + "\\", true},
        {longest + "B", false},
        {"D:\\", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory.size());
        InstallerCommand command{};
        EXPECT_EQ(BuildInstallerCommand(c.directory.c_str(), command), c.fits);
        // The contents of a refused command are not checked.
        if (!c.fits) continue;
        std::string path = command.path;
        EXPECT_EQ(path.size() + 1 <= sizeof command.path, true);
        EXPECT_EQ(path.substr(path.size() - 12), "\\INSTALL.EXE");
        EXPECT_EQ(path.find("\\\\"), std::string::npos);
        EXPECT_EQ(std::string(command.commandLine), "\"" + path + "\"");
    }
}

// --- the real services, with the probe program in a folder whose name has a
// space and a decoy where an unquoted command line would lead.
std::string read_file(const std::string& path) {
    // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
    // empty string, so the comparison fails instead of the read.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Actions, RealInstallerStartsInTheCurrentDirectoryAndIsWaitedFor) {
    // Swaps the real services back in for this test, after SetUp installed the recorders.
    action_calls = saved;
    const std::string base = fresh_temp_folder("kt launch");
    const std::string folder = base + "\\kt cd";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string probe = test_folder() + "INSTALL.EXE";
    ASSERT_TRUE(CopyFileA(probe.c_str(), (folder + "\\INSTALL.EXE").c_str(), FALSE));
    // Unquoted, the path up to the space in "kt cd" would be tried as kt.exe in this folder. The
    // decoy is the same probe, so a run would leave its own log.
    ASSERT_TRUE(CopyFileA(probe.c_str(), (base + "\\kt.exe").c_str(), FALSE));
    // The probe finds its end mark at once; the click returns when it has ended.
    std::ofstream(folder + "\\probe.end").put('x');

    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof previous, previous);
    // The launch takes the installer's folder from the current directory, so the test has to move
    // there first.
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
    char after[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof after, after);
    // Restored before the checks, so a failing one cannot leave later tests in the temporary
    // folder.
    SetCurrentDirectoryA(previous);

    EXPECT_EQ(std::string(after), folder) << "the autorun never changes its directory";
    const std::string record = read_file(folder + "\\INSTALL.log");
    // The log holds the program's path, its working directory and its command line with the
    // quotes, separated by bars.
    EXPECT_EQ(record, folder + "\\INSTALL.EXE|" + folder + "|\"" + folder + "\\INSTALL.EXE\"\n");
    // The test itself never deletes the mark, so its absence shows that the probe got as far as
    // removing it.
    EXPECT_EQ(GetFileAttributesA((folder + "\\probe.end").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the probe has ended before the click returned";
    EXPECT_EQ(GetFileAttributesA((base + "\\KT.log").c_str()), INVALID_FILE_ATTRIBUTES) << "the decoy ran";
}
}  // namespace
