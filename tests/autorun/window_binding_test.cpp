// The binding of window objects through offset 0 of the window's extra
// memory, from WM_NCCREATE to WM_NCDESTROY.
#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"
#include "window.h"

namespace {
// Records what reaches the object and whether it has been freed.
class RecordingWindow : public Window {
public:
    // The flag belongs to the test and has to outlive the object, which is deleted while its
    // window is being destroyed; afterwards the object itself can't be asked.
    explicit RecordingWindow(bool* freed) : freed_(freed) {}
    ~RecordingWindow() override { *freed_ = true; }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        // Answering with the sum shows that both arguments arrive and that the result travels
        // back: 40 and 2 give 42.
        if (message == WM_APP + 1) return static_cast<LRESULT>(wParam + lParam);
        return Window::WindowProc(window, message, wParam, lParam);
    }
    std::vector<UINT> seen;

private:
    bool* freed_;
};

// Every message sent to a "KT_Autorun" window, in order, as hooks see it.
std::vector<UINT> delivered;
// Offset 0 of the window right after its WM_NCDESTROY was handled.
LONG slot_after_ncdestroy = -1;

// The hooks are called for every window of the thread, so others are filtered out by class name.
bool is_autorun_class(HWND window) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, "KT_Autorun") == 0;
}

// Runs before the window procedure, so it also records messages that arrive while no object is
// bound.
LRESULT CALLBACK before_call(int code, WPARAM wParam, LPARAM lParam) {
    auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && is_autorun_class(call->hwnd)) delivered.push_back(call->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs once the window procedure has returned but while the handle still works, the one moment
// when the cleared slot can be read.
LRESULT CALLBACK after_call(int code, WPARAM wParam, LPARAM lParam) {
    auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_NCDESTROY && is_autorun_class(call->hwnd))
        slot_after_ncdestroy = GetWindowLongA(call->hwnd, 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The object travels as the creation parameter and reaches WM_NCCREATE through CREATESTRUCT. Once
// bound, it is freed by the window's destruction, so tests don't delete it.
HWND create_autorun_class_window(Window* object) {
    return CreateWindowExA(0, "KT_Autorun", "binding", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), object);
}

class WindowBinding : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_application();
        delivered.clear();
        // A cleared slot reads 0, so starting from -1 makes the check fail if the hook never ran.
        slot_after_ncdestroy = -1;
    }
};

TEST_F(WindowBinding, NullCreationParameterIsRefused) {
    // The count is compared with its value at the start, so the test does not depend on how many
    // windows are already bound.
    const int bound = BoundWindowCount();
    EXPECT_EQ(create_autorun_class_window(nullptr), nullptr);
    EXPECT_EQ(BoundWindowCount(), bound);
}

TEST_F(WindowBinding, MessagesBeforeNcCreateReachNoObject) {
    bool freed = false;
    auto* object = new RecordingWindow(&freed);
    // The early messages are sent inside CreateWindowExA, so the hook has to be in place before
    // it. It is removed straight after, so that delivered covers creation alone.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, before_call, nullptr, GetCurrentThreadId());
    HWND window = create_autorun_class_window(object);
    UnhookWindowsHookEx(hook);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(object->hwnd, window);
    EXPECT_EQ(GetWindowLongA(window, 0), reinterpret_cast<LONG>(object));

    std::size_t nccreate = 0;
    while (nccreate < delivered.size() && delivered[nccreate] != WM_NCCREATE) ++nccreate;
    ASSERT_LT(nccreate, delivered.size()) << "no WM_NCCREATE was delivered";
    ASSERT_GT(nccreate, 0u) << "nothing came before WM_NCCREATE, so the case is not exercised";
    // The object sees exactly what came after WM_NCCREATE, and not that itself.
    std::vector<UINT> after(delivered.begin() + nccreate + 1, delivered.end());
    // If WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE were delivered, nccreate is 1
    // and the object must have seen exactly the last two.
    EXPECT_EQ(object->seen, after);

    DestroyWindow(window);
    EXPECT_TRUE(freed);
}

TEST_F(WindowBinding, NcDestroyFreesTheObjectAndClearsTheSlot) {
    bool freed = false;
    const int bound = BoundWindowCount();
    HWND window = create_autorun_class_window(new RecordingWindow(&freed));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(BoundWindowCount(), bound + 1);

    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, after_call, nullptr, GetCurrentThreadId());
    DestroyWindow(window);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(freed);
    EXPECT_EQ(slot_after_ncdestroy, 0);
    EXPECT_EQ(BoundWindowCount(), bound);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowBinding, BoundMessagesReachTheObjectWithTheirArguments) {
    bool freed = false;
    auto* object = new RecordingWindow(&freed);
    HWND window = create_autorun_class_window(object);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, WM_APP + 1, 40, 2), 42);
    EXPECT_EQ(object->seen.back(), static_cast<UINT>(WM_APP + 1));
    DestroyWindow(window);
}

// Called directly on a window whose slot is empty, the procedure behaves as
// the default one; WM_NCCREATE binds only a non-null object.
TEST_F(WindowBinding, UnboundWindowGetsTheDefaultProcedure) {
    // With DefWindowProcA as its procedure, this class never binds anything by itself. The four
    // extra bytes give SharedWindowProc its slot, which Windows sets to zero.
    WNDCLASSA plain{};
    plain.lpfnWndProc = DefWindowProcA;
    plain.cbWndExtra = 4;
    plain.hInstance = GetModuleHandleA(nullptr);
    plain.lpszClassName = "KT_PlainTest";
    RegisterClassA(&plain);
    HWND window = CreateWindowExA(0, "KT_PlainTest", "plain title", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                  plain.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    char text[32] = "";
    EXPECT_EQ(SharedWindowProc(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 11);
    EXPECT_STREQ(text, "plain title");

    CREATESTRUCTA create{};
    // The zeroed structure carries a null object, so the message is refused with 0 and the slot
    // stays empty.
    EXPECT_EQ(SharedWindowProc(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)), 0);
    EXPECT_EQ(GetWindowLongA(window, 0), 0);

    bool freed = false;
    auto* object = new RecordingWindow(&freed);
    create.lpCreateParams = object;
    EXPECT_EQ(SharedWindowProc(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)), 1);
    EXPECT_EQ(object->hwnd, window);
    EXPECT_EQ(GetWindowLongA(window, 0), reinterpret_cast<LONG>(object));
    EXPECT_TRUE(object->seen.empty());

    // This direct call is what frees the object: the DestroyWindow below sends its own
    // WM_NCDESTROY to DefWindowProcA, which knows nothing of the slot.
    EXPECT_EQ(SharedWindowProc(window, WM_NCDESTROY, 0, 0), 0);
    EXPECT_TRUE(freed);
    EXPECT_EQ(GetWindowLongA(window, 0), 0);
    DestroyWindow(window);
}
}  // namespace
