// The window back end on Windows: real time from the performance counter,
// the thread's message queue, GDI.
#include "platform/win32/gdi_backend.h"

#include <cstdio>
#include <string>

#include "platform/backend/backend_window.h"
#include "platform/backend/pit_clock.h"
#include "platform/host/host_paths.h"
#include "platform/win32/gdi_input.h"
#include "platform/win32/gdi_window.h"
#include "platform/win32/win32.h"

namespace kt {

namespace {

// The host's monotonic counter: the performance counter, or the
// millisecond count where a machine has none.
class HostClock {
public:
    HostClock() {
        LARGE_INTEGER f{};
        if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) {
            per_second_ = static_cast<uint64_t>(f.QuadPart);
            start_ = count();
        } else {
            per_second_ = 0;
            start_ = GetTickCount();
        }
    }
    uint64_t pit_clocks() const {
        if (per_second_ == 0) return pit_clocks_from_count(static_cast<uint32_t>(GetTickCount() - start_), 1000);
        return pit_clocks_from_count(count() - start_, per_second_);
    }

private:
    static uint64_t count() {
        LARGE_INTEGER c{};
        QueryPerformanceCounter(&c);
        return static_cast<uint64_t>(c.QuadPart);
    }
    uint64_t per_second_;
    uint64_t start_;
};

class GdiBackend final : public WindowBackend {
public:
    // The host's program name is UTF-8; the window's title is ANSI.
    bool open(std::string& error) { return window_.open(win32::utf8_to_ansi(host_program_name()), error); }

    uint64_t now() const override { return clock_.pit_clocks(); }

private:
    bool handle_events(MachineInput& in, bool waiting) override {
        // A message another program sends (the session's end) is answered
        // only where the program waits, where its request may end the
        // program at once: a busy safe point that finds one leaves the whole
        // queue for the next wait, as Windows would deliver it with any
        // other.
        if (!waiting && has_sent_message()) return false;
        input_.attach(&in, waiting);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        input_.end_of_batch();
        const bool had = input_.had_input();
        input_.attach(nullptr, false);
        return had;
    }

    static bool has_sent_message() { return HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE; }

    // Wakes for any message that arrived since the queue was emptied, and at
    // once for a sent one a busy safe point left waiting.
    bool sleep_for_events(uint32_t ms) override {
        if (has_sent_message()) return true;
        return MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT) != WAIT_TIMEOUT;
    }

    void present(const Vga& vga) override { window_.present(vga); }

    HostClock clock_;
    win32::HostInput input_;
    win32::Window window_{input_};
};

}  // namespace

std::unique_ptr<Backend> make_gdi_backend() {
    auto backend = std::make_unique<GdiBackend>();
    std::string error;
    if (!backend->open(error)) {
        std::fprintf(stderr, "The window cannot be opened (%s); running without one.\n", error.c_str());
        return nullptr;
    }
    return backend;
}

}  // namespace kt
