// The window back end: real time from the performance counter, sleeps that
// end at once for window messages, the window's picture at each retrace.
#include "platform/win32/gdi_backend.h"

#include <cstdio>
#include <string>

#include "platform/host_paths.h"
#include "platform/pit_clock.h"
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

class GdiBackend final : public Backend {
public:
    bool open(std::string& error) { return window_.open(host_program_name(), error); }

    bool virtual_clock() const override { return false; }
    uint64_t now() const override { return clock_.pit_clocks(); }

    void wait_until(MachineInput& in, uint64_t deadline) override {
        for (;;) {
            if (pump(in)) return;
            const uint64_t t = now();
            if (t >= deadline) return;
            // Wakes for any message that arrived since the queue was emptied.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, wait_ms(deadline - t), QS_ALLINPUT);
        }
    }

    void poll(MachineInput& in) override {
        // Safe points come far more often than a host can type; looking at
        // most once a millisecond keeps a busy program's loop cheap.
        if (now() - last_pump_ < PIT_HZ / 1000) return;
        pump(in);
    }

    void retrace(MachineInput& in) override { window_.present(in.vga()); }
    void shutdown(MachineInput& in, int) override { window_.present(in.vga()); }

private:
    // Hands out every queued message; true when any of them was input.
    bool pump(MachineInput& in) {
        last_pump_ = now();
        input_.attach(&in);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        input_.end_of_batch();
        const bool had = input_.had_input();
        input_.attach(nullptr);
        return had;
    }

    HostClock clock_;
    win32::HostInput input_;
    win32::Window window_{input_};
    uint64_t last_pump_ = 0;  // when messages were last looked at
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
