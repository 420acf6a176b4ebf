// Looks at a running autorun from outside, for the end-to-end test.
//   look client      prints the client area in screen coordinates and the
//                    whole window: "x y width height wx wy wwidth wheight"
//   look responsive  exit code 0 if the window answers a message within
//                    two seconds, 3 if its thread is busy
//   look nothing     does nothing (starts Wine's services)
// Exit code 1: no autorun window.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "nothing") == 0) return 0;
    HWND window = FindWindowA("KT_Autorun", nullptr);
    if (!window) return 1;
    if (std::strcmp(argv[1], "client") == 0) {
        RECT client{}, frame{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        GetWindowRect(window, &frame);
        std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left,
                    client.bottom - client.top, frame.left, frame.top, frame.right - frame.left,
                    frame.bottom - frame.top);
        return 0;
    }
    if (std::strcmp(argv[1], "responsive") == 0) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result) ? 0 : 3;
    }
    return 2;
}
