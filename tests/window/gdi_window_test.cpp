// The Windows window back end under Wine: messages posted to its window, as
// Windows posts them for the keyboard and the mouse, reach the machine as
// BIOS key words, picture positions and break keys; another program's and
// the session's requests to end are the host's requests.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/host/host_signals.h"
#include "platform/vga/vga.h"
#include "platform/win32/gdi_backend.h"

namespace {

// Records what the back end does to the machine.
class Recorder : public kt::MachineInput {
public:
    std::vector<std::string> seen;
    void push_key(uint16_t word) override { seen.push_back("key " + hex(word)); }
    void type_key(uint16_t word) override { seen.push_back("typed " + hex(word)); }
    void ctrl_c() override { seen.push_back("ctrl-c"); }
    void ctrl_break() override { seen.push_back("ctrl-break"); }
    void mouse_state(int x, int y, uint16_t buttons) override {
        seen.push_back("mouse " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(buttons));
    }
    bool key_buffer_empty() const override { return true; }
    const kt::Vga& vga() const override { return vga_; }
    std::string current_dos_directory() const override { return "C:\\"; }
    void end_program(int code) override { seen.push_back("end " + std::to_string(code)); }
    void take_host_requests() override { seen.push_back("requests taken"); }
    // The host's requests the back end made, taken away.
    void note_requests() {
        if (kt::host_requests.exchange(0) & kt::HOST_END) seen.push_back("end requested");
    }

private:
    static std::string hex(uint16_t w) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", w);
        return buf;
    }
    kt::Vga vga_;
};

// A log-off, as Windows says it with the session's end.
const LPARAM LOGOFF = static_cast<LPARAM>(ENDSESSION_LOGOFF);

LPARAM key_lparam(int scan, bool extended) { return 1 | scan << 16 | (extended ? 1 << 24 : 0); }

struct Message {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

struct Case {
    const char* what;
    std::vector<Message> messages;
    std::vector<std::string> seen;
};

}  // namespace

TEST(GdiWindow, PostedMessagesReachTheMachine) {
    auto backend = kt::make_gdi_backend();
    ASSERT_TRUE(backend) << "no window";
    HWND window = FindWindowA("KT_VirtualPc", nullptr);
    ASSERT_TRUE(window);
    RECT client{};
    GetClientRect(window, &client);
    // The client's bottom-right pixel is the picture's (the box fills a 4:3 client).
    const LPARAM corner = MAKELPARAM(client.right - 1, client.bottom - 1);
    const Case cases[] = {
        // The character follows the press as WM_CHAR (TranslateMessage makes it).
        {"a", {{WM_KEYDOWN, 'A', key_lparam(0x1E, false)}}, {"typed 1E61"}},
        {"Enter, its character taken as the key's own", {{WM_KEYDOWN, VK_RETURN, key_lparam(0x1C, false)}}, {"typed 1C0D"}},
        {"keypad Enter", {{WM_KEYDOWN, VK_RETURN, key_lparam(0x1C, true)}}, {"typed E00D"}},
        {"grey Up", {{WM_KEYDOWN, VK_UP, key_lparam(0x48, true)}}, {"typed 48E0"}},
        {"F10, a system key", {{WM_SYSKEYDOWN, VK_F10, key_lparam(0x44, false)}}, {"typed 4400"}},
        {"Esc", {{WM_KEYDOWN, VK_ESCAPE, key_lparam(0x01, false)}}, {"typed 011B"}},
        {"a character without a press", {{WM_CHAR, 'x', key_lparam(0x2D, false)}}, {"typed 2D78"}},
        {"Ctrl+Break", {{WM_KEYDOWN, VK_CANCEL, key_lparam(0x46, true)}}, {"ctrl-break"}},
        {"the user closing the window", {{WM_SYSCOMMAND, SC_CLOSE, 0}}, {"ctrl-break"}},
        {"another program closing it", {{WM_CLOSE, 0, 0}}, {"end requested"}},
        {"the session about to end", {{WM_QUERYENDSESSION, 0, LOGOFF}}, {"end requested"}},
        {"the session ending, at a wait", {{WM_ENDSESSION, TRUE, LOGOFF}}, {"requests taken", "end requested"}},
        {"the session going on after all", {{WM_ENDSESSION, FALSE, 0}}, {}},
        {"a click at the picture's corner",
         {{WM_LBUTTONDOWN, MK_LBUTTON, corner}, {WM_LBUTTONUP, 0, corner}},
         {"mouse 639,349 1", "mouse 639,349 0"}},
        {"the right button at the top left", {{WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(0, 0)}}, {"mouse 0,0 2"}},
    };
    // What Windows says when the window appears (where the mouse is) first.
    Recorder opening;
    backend->wait_until(opening, backend->now() + kt::PIT_HZ / 10);
    for (const Case& c : cases) {
        Recorder in;
        for (const Message& m : c.messages) PostMessageA(window, m.message, m.wparam, m.lparam);
        backend->wait_until(in, backend->now() + kt::PIT_HZ / 10);
        in.note_requests();
        EXPECT_EQ(in.seen, c.seen) << c.what;
    }
    // A release of the right button nothing else follows.
    Recorder in;
    PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(0, 0));
    backend->poll(in);
    backend->wait_until(in, backend->now() + kt::PIT_HZ / 10);
    EXPECT_EQ(in.seen, std::vector<std::string>{"mouse 0,0 0"});
}

// The session's end is sent, and Windows may end the process once it is
// answered: a busy safe point leaves it for the next wait, which ends the
// program there and then.
TEST(GdiWindow, TheSessionsEndWaitsForTheProgramsWait) {
    auto backend = kt::make_gdi_backend();
    ASSERT_TRUE(backend);
    HWND window = FindWindowA("KT_VirtualPc", nullptr);
    ASSERT_TRUE(window);
    Recorder in;
    backend->wait_until(in, backend->now() + kt::PIT_HZ / 10);
    in.seen.clear();
    std::thread session([window] { SendMessageA(window, WM_ENDSESSION, TRUE, LOGOFF); });
    Sleep(100);  // the message is sent and waits for an answer
    for (int i = 0; i < 5; ++i) {
        Sleep(2);  // a busy program looks at its window at most once a millisecond
        backend->poll(in);
    }
    in.note_requests();
    EXPECT_TRUE(in.seen.empty()) << in.seen.front();
    backend->wait_until(in, backend->now() + kt::PIT_HZ / 10);
    session.join();
    in.note_requests();
    EXPECT_EQ(in.seen, (std::vector<std::string>{"requests taken", "end requested"}));
}

// Whatever the screen, the first window is the largest 4:3 client that fits
// with its frame (under Wine's 800x600 desktop here).
TEST(GdiWindow, TitledAfterTheProgramAndSizedInFourToThree) {
    auto backend = kt::make_gdi_backend();
    ASSERT_TRUE(backend);
    HWND window = FindWindowA("KT_VirtualPc", nullptr);
    ASSERT_TRUE(window);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "platform_tests_win");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right * 3, client.bottom * 4) << client.right << "x" << client.bottom;
}
