#include "application.h"

#include <commctrl.h>

#include <new>

#include "autorun_window.h"
#include "resource.h"
#include "window.h"

GuardMessageBox guard_message_box = MessageBoxA;

Application::Application() = default;

Application::~Application() {
    ReleaseMemDC();
}

bool Application::InitApplication() {
    // Registered once per process; later calls reuse the atom.
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = SharedWindowProc;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = sizeof(Window*);
        wc.hInstance = hInstance;
        wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_AUTORUN));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
        wc.lpszClassName = "KT_Autorun";
        atom = RegisterClassA(&wc);
    }
    return atom != 0;
}

bool Application::PrepareInstance() {
    return true;
}

bool Application::InitInstance() {
    InitCommonControls();
    memDC = CreateCompatibleDC(nullptr);
    // The constructor creates and shows the window; when that creation is
    // refused the window has already freed the object, so the pointer kept
    // here must not be used (the entry point looks at BoundWindowCount).
    mainWindow = new (std::nothrow) AutorunWindow();
    return true;
}

bool Application::Init(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    hInstance = instance;
    if (!previous && !InitApplication()) return false;
    if (!PrepareInstance()) return false;
    return InitInstance();
}

void Application::SetPalette(HPALETTE built) {
    palette = built;
}

void Application::ReleaseMemDC() {
    if (memDC) {
        DeleteDC(memDC);
        memDC = nullptr;
    }
}

namespace {
int abandon(Application& app, const char* text, const char* caption) {
    guard_message_box(nullptr, text, caption, MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND);
    app.ReleaseMemDC();
    return 0;
}

int message_loop() {
    MSG msg{};
    // -1 (an invalid call) counts as a message like any other non-zero result.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
}  // namespace

int RunApplication(Application& app, HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    try {
        if (!app.Init(instance, previous, commandLine, showCommand)) return 0;
        // No window means no WM_QUIT would ever come: end here instead.
        int code = BoundWindowCount() > 0 ? message_loop() : 0;
        app.ReleaseMemDC();
        return code;
    } catch (const AppError& error) {
        return abandon(app, "General Error Exception", error.message);
    } catch (const QuitRequest&) {
        return abandon(app, "Exception", "Quit Program");
    } catch (...) {
        return abandon(app, "Exception", "Unknown");
    }
}
