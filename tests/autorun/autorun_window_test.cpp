// The autorun window: its size and buttons, the drawing of the faces, the
// palette messages and closing.
#include "autorun_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application.h"
#include "test_support.h"

namespace {
// Sees what the window hands to the platform default.
class DefaultSpy : public AutorunWindow {
public:
    // Message numbers in order of arrival. Creation already fills it, so a test that compares the
    // whole list clears it first.
    std::vector<UINT> defaulted;
    LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // Noted first and then passed on, so the spy leaves the window's behaviour as it was.
        defaulted.push_back(message);
        return AutorunWindow::DefaultProc(window, message, wParam, lParam);
    }
};

class AutorunWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_application();
        // The constructor creates the window, and the window's destruction frees the object. So
        // the fixture never deletes it, and object must not be used once the window is gone.
        object = new DefaultSpy;
        // A fatal failure in SetUp keeps the test body from running. TearDown still runs, with
        // window null, and IsWindow then turns the destruction off.
        ASSERT_NE(object->hwnd, nullptr);
        window = object->hwnd;
        // Handles what creation left in the queue, so the tests start from a settled window.
        pump_messages();
    }
    void TearDown() override {
        // The close test has already destroyed its window by now.
        if (IsWindow(window)) DestroyWindow(window);
        // The quit message the window's destruction posted.
        MSG msg;
        // Quit is a state of the thread, not of the window: left in place, it would end the next
        // message loop on this thread at once.
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    DefaultSpy* object = nullptr;
    HWND window = nullptr;
};

TEST_F(AutorunWindowTest, ClientAreaIsThePictureAndTheFrameIsFixed) {
    RECT client{};
    GetClientRect(window, &client);
    // The same 494 by 352 that the bitmap tests expect of bitmap 1.
    EXPECT_EQ(client.right - client.left, 494);
    EXPECT_EQ(client.bottom - client.top, 352);
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Kestrane Autorun");
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // The mask takes in caption 0xC00000, system menu 0x80000, sizing frame 0x40000, minimize box
    // 0x20000 and maximize box 0x10000. The expected value is the sum of the first, second and
    // fourth: C0 + 08 + 02 = CA.
    EXPECT_EQ(style & 0x00CF0000, 0x00CA0000) << "caption, system menu, minimize box; no maximize box or sizing";
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    EXPECT_NE(object->background, nullptr);
    EXPECT_NE(object->imagePressed, nullptr);
    EXPECT_NE(object->imageNormal, nullptr);
    EXPECT_NE(object->imageDisabled, nullptr);
    EXPECT_NE(application.palette, nullptr);
}

TEST_F(AutorunWindowTest, FourOwnerDrawnButtonsInPlace) {
    struct Expected {
        // A pointer to member, so the table can name a button field before there is an object;
        // object->*b.field reads it in the loop.
        HWND AutorunWindow::*field;
        int id;
        const char* label;
        int x, y;
    };
    const Expected buttons[] = {
        {&AutorunWindow::buttonInstall, 0, "Install", 10, 100},
        {&AutorunWindow::buttonQuit, 2, "Quit", 10, 170},
        {&AutorunWindow::buttonReadme, 3, "View Readme", 144, 100},
        {&AutorunWindow::buttonUpdates, 4, "View Updates", 144, 130},
    };
    for (const Expected& b : buttons) {
        SCOPED_TRACE(b.label);
        HWND button = object->*b.field;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(GetParent(button), window);
        EXPECT_EQ(GetDlgCtrlID(button), b.id);
        char label[64] = "";
        GetWindowTextA(button, label, sizeof label);
        EXPECT_STREQ(label, b.label);
        // The low four bits are the button type, where 0xB is BS_OWNERDRAW; the leading 5 is
        // WS_CHILD together with WS_VISIBLE.
        EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & 0x5000000F, 0x5000000B);
        RECT box{};
        GetWindowRect(button, &box);
        // GetWindowRect answers in screen coordinates. The null source means the screen, and the
        // rectangle is converted as two points, giving positions relative to the client area.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, b.x);
        EXPECT_EQ(box.top, b.y);
        EXPECT_EQ(box.right - box.left, 128);
        EXPECT_EQ(box.bottom - box.top, 24);
    }
}

// Draws one button item into a 32-bit picture and gives its pixels.
std::vector<COLORREF> draw_item(AutorunWindow& object, UINT state) {
    BITMAPINFO info{};
    // The negative height makes the rows run top-down, and 32-bit rows need no padding, so pixel
    // (x, y) lies at index y * 128 + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 128, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, target);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    // The state comes from the caller, so a pressed or disabled face can be drawn without touching
    // the real button.
    item.itemState = state;
    item.hwndItem = object.buttonInstall;
    item.hDC = dc;
    item.rcItem = {0, 0, 128, 24};
    object.OnDrawItem(item);
    // GDI may hold drawing calls back in a batch; the bits must not be read directly until they
    // have been carried out.
    GdiFlush();
    std::vector<COLORREF> pixels;
    for (int i = 0; i < 128 * 24; ++i) {
        DWORD p = static_cast<const DWORD*>(bits)[i];
        // A DIB pixel holds red in the high byte and blue in the low one, a COLORREF the reverse.
        // For example 0x00FFFFB4 gives red 255, green 255, blue 180, the pale yellow of the
        // resting label.
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(target);
    return pixels;
}

// Reads the face through a DC of its own. A bitmap fits into one memory DC at a time, so
// OnDrawItem must have let go of the face before this is called.
COLORREF face_pixel(HBITMAP face, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, face);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return colour;
}

TEST_F(AutorunWindowTest, ItemStateChoosesFaceAndTextColour) {
    struct Case {
        const char* name;
        UINT state;
        HBITMAP AutorunWindow::*face;
        COLORREF text;
    };
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255), pale_yellow = RGB(255, 255, 180);
    const Case cases[] = {
        {"at rest", 0, &AutorunWindow::imageNormal, pale_yellow},
        {"focused only", ODS_FOCUS, &AutorunWindow::imageNormal, pale_yellow},
        {"pressed", ODS_SELECTED, &AutorunWindow::imagePressed, white},
        {"checked", ODS_CHECKED, &AutorunWindow::imagePressed, white},
        {"disabled", ODS_DISABLED, &AutorunWindow::imageDisabled, grey},
        {"disabled wins over pressed", ODS_DISABLED | ODS_SELECTED, &AutorunWindow::imageDisabled, grey},
    };
    const COLORREF all_text[] = {grey, white, pale_yellow};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<COLORREF> pixels = draw_item(*object, c.state);
        // The corner and the edge rows carry no text: they are the face's own.
        for (POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{127, 23}, POINT{64, 1}, POINT{5, 22}})
            EXPECT_EQ(pixels[p.y * 128 + p.x], face_pixel(object->*c.face, p.x, p.y)) << p.x << "," << p.y;
        // All three colours are counted in each state. This relies on the face pictures not
        // containing any of these exact colours, since a face pixel would be counted like a label
        // pixel.
        for (COLORREF colour : all_text) {
            int count = 0;
            for (COLORREF p : pixels) count += p == colour;
            if (colour == c.text)
                EXPECT_GT(count, 20) << "the label in its colour";
            else
                EXPECT_EQ(count, 0) << "a label pixel in another state's colour";
        }
    }
}

TEST_F(AutorunWindowTest, PaletteMessagesDoNothingBeforeThereIsAPalette) {
    // The palette belongs to the global application object, so it is set aside and put back at the
    // end. The checks between are EXPECTs, which carry on after a failure and so always reach that
    // line.
    HPALETTE kept = application.palette;
    application.palette = nullptr;
    // Paints whatever is still pending, so an update region found later could only come from the
    // two messages.
    UpdateWindow(window);
    HWND other = GetDesktopWindow();
    EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0), 0);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "nothing to repaint";
    // The list was not cleared after creation, so just its last entry is checked: SendMessageA has
    // returned by then, and a forwarded message would stand at the end.
    EXPECT_TRUE(object->defaulted.empty() || object->defaulted.back() != WM_PALETTECHANGED);
    application.palette = kept;
}

TEST_F(AutorunWindowTest, PaletteChangeCausedByTheWindowItselfGoesToTheDefault) {
    ASSERT_NE(application.palette, nullptr);
    object->defaulted.clear();
    // wParam names the window that caused the change. A window that realized its palette in answer
    // to its own change could set off the same message again without end.
    SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0);
    EXPECT_EQ(object->defaulted, std::vector<UINT>{WM_PALETTECHANGED});

    object->defaulted.clear();
    SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0);
    SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0);
    EXPECT_TRUE(object->defaulted.empty()) << "another window's change and the query are answered here";
}

TEST_F(AutorunWindowTest, CloseDestroysTheWindowAndPostsQuitWithZero) {
    // Compared as a difference, so other bound windows would not matter.
    const int bound = BoundWindowCount();
    // Sent, so the destruction is complete on return. From here on only the handle is used, as the
    // object has gone with the window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(BoundWindowCount(), bound - 1);
    MSG msg{};
    // Takes the quit message out of the queue, so the loop in TearDown finds nothing left.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}
}  // namespace

namespace {
// WM_CREATE messages of "KT_Autorun" windows that the hook below saw end.
std::vector<LRESULT> create_results;

// Runs after a window procedure has returned, which is why the result of WM_CREATE can be read
// here. The hook sees all windows of the thread, hence the check of the class name.
LRESULT CALLBACK after_create(int code, WPARAM wParam, LPARAM lParam) {
    auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    char name[32] = "";
    if (code == HC_ACTION && call->message == WM_CREATE && GetClassNameA(call->hwnd, name, sizeof name) &&
        lstrcmpA(name, "KT_Autorun") == 0)
        create_results.push_back(call->lResult);
    // Passed on in every case, including codes other than HC_ACTION, so other hooks in the chain
    // keep working.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Without its background picture the window refuses its creation: no window,
// no bound object (it was freed again inside the creating call).
TEST(AutorunWindowCreation, RefusedWithoutTheBackgroundPicture) {
    prepare_application();
    const HINSTANCE own = application.hInstance;
    // The probe program has no bitmaps.
    HMODULE pictureless = LoadLibraryExA((test_folder() + "INSTALL.EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(pictureless, nullptr);
    // The window and its pictures are looked up through this handle, so the change takes the
    // background away without touching the window's code.
    application.hInstance = pictureless;
    // The same class as the program's, for the module the window is made with.
    WNDCLASSA same{};
    same.lpfnWndProc = SharedWindowProc;
    same.cbWndExtra = 4;
    // A class is found by its name together with its module, so the program's own registration
    // does not serve for this handle.
    same.hInstance = pictureless;
    same.lpszClassName = "KT_Autorun";
    ASSERT_NE(RegisterClassA(&same), 0);
    HPALETTE kept = application.palette;
    const int bound = BoundWindowCount();
    create_results.clear();
    // Limited to this thread, so the procedure can live in the test program and the module
    // argument stays null.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, after_create, nullptr, GetCurrentThreadId());
    // The pointer is dropped on purpose: the object is already freed when the constructor's
    // creating call fails, and a delete here would free it twice.
    new AutorunWindow;
    UnhookWindowsHookEx(hook);
    application.hInstance = own;
    // Comes before FreeLibrary, while the module handle that identifies the class is still valid.
    UnregisterClassA("KT_Autorun", pictureless);
    FreeLibrary(pictureless);
    // Without this check a failure before WM_CREATE, such as an unknown class, would pass the
    // remaining checks as well.
    EXPECT_EQ(create_results.size(), 1u) << "the creation got as far as WM_CREATE";
    EXPECT_EQ(BoundWindowCount(), bound);
    EXPECT_EQ(FindWindowA("KT_Autorun", nullptr), nullptr);
    EXPECT_EQ(application.palette, kept);
}
}  // namespace
