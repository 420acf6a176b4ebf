// The application object, the error objects of the top-level guard and the
// body of the entry point.
#pragma once
#include <windows.h>

class AutorunWindow;

// Thrown for a failure the program cannot go on from; the guard shows it.
struct AppError {
    const char* message;
};

// Thrown to end the program at once from anywhere.
struct QuitRequest {};

class Application {
public:
    HINSTANCE hInstance = nullptr;
    // Shared by all painting; created by InitInstance, deleted at the end.
    HDC memDC = nullptr;
    // Built from the background picture; kept until the process ends.
    HPALETTE palette = nullptr;
    // Not cleared when the window frees the object, and not used after that.
    AutorunWindow* mainWindow = nullptr;

    // Out of line, so that the object is built in the static start-up order
    // rather than at compile time.
    Application();
    virtual ~Application();
    virtual bool InitApplication();
    virtual bool InitInstance();
    virtual bool PrepareInstance();

    bool Init(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
    void SetPalette(HPALETTE built);
    void ReleaseMemDC();
};

// The one application object (constructed after "debug.log" is deleted).
extern Application application;

// What the top-level guard shows its message with; tests record it instead.
using GuardMessageBox = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
extern GuardMessageBox guard_message_box;

// The entry point's work: Init, the message loop and the release of the
// memory DC inside the guard. Returns the exit code, 0 on every path.
int RunApplication(Application& app, HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
