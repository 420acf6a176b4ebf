// The entry point's work: Init, the message loop, the guard and the exit code.
#include "application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"
#include "window.h"

namespace {
// One message box call as the guard made it. The text and caption are copied into strings, so a
// test can still compare them after the exception that supplied them is gone.
struct ShownBox {
    HWND owner;
    std::string text, caption;
    UINT style;
};
// Shared by record_box and the tests. SetUp empties it, so counts start from zero, but a test that
// expects a box per loop pass has to clear it in the loop as well.
std::vector<ShownBox> boxes;

// Has the signature of MessageBoxA, so the guard can call it through guard_message_box and no
// modal box holds up the run. Both strings must be non-null, since a std::string is built from
// them.
int WINAPI record_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    boxes.push_back({owner, text, caption, style});
    return IDOK;
}

// Which step of Init fails, or what InitInstance throws.
enum class Step { none,
                  init_application,
                  prepare_instance,
                  init_instance };
enum class Throw { nothing,
                   app_error,
                   quit_request,
                   other_int,
                   other_exception };

// An application whose steps are scripted; it makes no window of its own.
class ScriptedApp : public Application {
public:
    Step failing = Step::none;
    Throw thrown = Throw::nothing;
    std::vector<std::string> calls;

    bool InitApplication() override {
        // Recorded before the result is chosen, so a step that fails is still the last entry in
        // calls.
        calls.push_back("InitApplication");
        return failing != Step::init_application;
    }
    bool PrepareInstance() override {
        calls.push_back("PrepareInstance");
        return failing != Step::prepare_instance;
    }
    bool InitInstance() override {
        calls.push_back("InitInstance");
        // Made ahead of the switch, so the DC already exists when a throw leaves this method. That
        // lets the tests check that RunApplication releases it on the guard's path.
        memDC = CreateCompatibleDC(nullptr);
        switch (thrown) {
        case Throw::app_error:
            throw AppError{"disk not found"};
        case Throw::quit_request:
            throw QuitRequest{};
        case Throw::other_int:
            // A plain int, neither AppError nor QuitRequest; the guard is expected to caption it
            // "Unknown", just like the runtime_error below.
            throw 7;
        case Throw::other_exception:
            throw std::runtime_error("odd");
        case Throw::nothing:
            break;
        }
        return failing != Step::init_instance;
    }
};

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        guard_message_box = record_box;
    }
    // The pointer is global and outlives the fixture, so the real function goes back for whatever
    // runs next.
    void TearDown() override { guard_message_box = MessageBoxA; }
};

TEST_F(EntryPoint, GuardShowsOneBoxPerErrorKindAndEndsWithZero) {
    struct Case {
        Throw thrown;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {Throw::app_error, "General Error Exception", "disk not found"},
        {Throw::quit_request, "Exception", "Quit Program"},
        {Throw::other_int, "Exception", "Unknown"},
        {Throw::other_exception, "Exception", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // SetUp runs once for the whole test, not once per case; without this the second case
        // would find two boxes.
        boxes.clear();
        ScriptedApp app;
        app.thrown = c.thrown;
        EXPECT_EQ(RunApplication(app, GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW), 0);
        // Must be an ASSERT: the lines below index boxes[0], which is undefined on an empty
        // vector.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].style, 0x12010u);
        EXPECT_EQ(app.memDC, nullptr) << "the memory DC is released on the guard's path too";
    }
}

TEST_F(EntryPoint, FailedInitEndsWithZeroAndStopsAtTheFailingStep) {
    struct Case {
        Step failing;
        HINSTANCE previous;
        std::vector<std::string> calls;
    };
    // Stands in for an earlier instance; it is non-null, unlike the nullptr of the first three
    // cases.
    const HINSTANCE some_previous = GetModuleHandleA(nullptr);
    const Case cases[] = {
        {Step::init_application, nullptr, {"InitApplication"}},
        {Step::prepare_instance, nullptr, {"InitApplication", "PrepareInstance"}},
        {Step::init_instance, nullptr, {"InitApplication", "PrepareInstance", "InitInstance"}},
        // With a previous instance the class is not registered again.
        {Step::prepare_instance, some_previous, {"PrepareInstance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.back());
        ScriptedApp app;
        app.failing = c.failing;
        EXPECT_EQ(RunApplication(app, GetModuleHandleA(nullptr), c.previous, nullptr, SW_SHOW), 0);
        // Comparing whole vectors checks the order of the steps and also that nothing ran after
        // the failing one.
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_TRUE(boxes.empty());
    }
}

// A main window that was never made must not leave the loop waiting forever.
TEST_F(EntryPoint, EndsWithZeroWhenNoWindowExists) {
    // With both settings at their defaults all three steps return true, so control gets past Init
    // with no window made.
    ScriptedApp app;
    EXPECT_EQ(RunApplication(app, GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(app.memDC, nullptr);
}

// The window whose WM_CREATE refuses: bound at WM_NCCREATE, freed again at
// WM_NCDESTROY inside the creating call.
class RefusingWindow : public Window {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // A result of -1 makes Windows destroy the half-made window, and CreateWindowExA then
        // returns null. The other messages must reach the base class, WM_NCDESTROY above all, or
        // the object would not be freed.
        if (message == WM_CREATE) return -1;
        return Window::WindowProc(window, message, wParam, lParam);
    }
};

class RefusedWindowApp : public Application {
public:
    // Starts as a non-null dummy, so finding nullptr later proves that the creating call ran and
    // failed.
    HWND created = reinterpret_cast<HWND>(1);
    bool InitInstance() override {
        memDC = CreateCompatibleDC(nullptr);
        created = CreateWindowExA(0, "KT_Autorun", "refused", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                  hInstance, new RefusingWindow);
        // Reports success despite the refusal, so the run goes on past Init and has to cope with
        // the missing window itself.
        return true;
    }
};

TEST_F(EntryPoint, EndsWithZeroWhenTheMainWindowRefusesCreation) {
    prepare_application();
    RefusedWindowApp app;
    EXPECT_EQ(RunApplication(app, GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(app.created, nullptr);
    EXPECT_EQ(BoundWindowCount(), 0);
}

// The real program's path: the autorun window comes up, is closed, the loop
// ends with the WM_QUIT code.
VOID CALLBACK close_main_window(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is killed, so this makes it a single shot. The window must
    // therefore be up at the first tick.
    KillTimer(nullptr, timer);
    // Posted, not sent, so the close travels through the message loop under test.
    if (HWND window = FindWindowA("KT_Autorun", nullptr)) PostMessageA(window, WM_CLOSE, 0, 0);
}

TEST_F(EntryPoint, NormalCloseEndsWithZero) {
    // Has to be set before RunApplication, which does not return until the loop ends. A timer
    // without a window calls back when the thread dispatches messages, so the running loop itself
    // triggers the close.
    UINT_PTR timer = SetTimer(nullptr, 0, 300, close_main_window);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(RunApplication(application, GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW), 0);
    // The handle value is kept after the window is gone; it shows that a window really was made,
    // which the zero exit code alone would not.
    EXPECT_NE(application.mainWindow, nullptr);
    EXPECT_EQ(application.memDC, nullptr);
    EXPECT_EQ(FindWindowA("KT_Autorun", nullptr), nullptr);
    EXPECT_EQ(BoundWindowCount(), 0);
    EXPECT_TRUE(boxes.empty());
}
}  // namespace
