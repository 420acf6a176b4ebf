// The virtual PC: one object holding the drives and file handles, the BIOS
// key buffer, the mouse driver, the clock with its interrupt delivery, the
// interrupt vectors, the screen watcher and the VGA. The services of pc.h
// reach the one installed machine. Each device's code is a file of its own
// in this folder (waiting, keyboard, mouse, video, dos_calls, watcher,
// exit_report).
//
// Timer ticks (INT 08h) and the break keys (INT 1Bh, 23h) are delivered only
// at safe points: inside INT 16h, 21h and 33h calls, the dos_* file services
// and reads of port 3DAh, never inside other port or memory accesses, and
// never while one of those handlers runs. The host's requests (a terminal's
// Ctrl-C, a request to end) are taken only at waits: INT 16h and 3DAh.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/machine/run_log.h"
#include "platform/pc.h"
#include "platform/vga/vga.h"

namespace kt {

struct MachineConfig {
    DosDrives drives;  // mapped, with current drive and directories set
    uint8_t dos_major = 6, dos_minor = 22;
    uint16_t country = 1;
    bool mouse = true;
    std::string program_path;                         // argv[0] as DOS gives it
    std::string report_path;                          // KT_REPORT; empty for none
    ReportFile report;                                // opened at start-up; else by the machine
    std::array<int64_t, DRIVE_COUNT> write_limits{};  // bytes; -1 = no limit
    DiskSpaceFn disk_space;                           // null: the host's statvfs
    // How the process ends (tests replace it); null: std::exit.
    std::function<void(int)> exit_process;
    // Runs as every DOS service (INT 21h, dos_*) begins; tests change the
    // host's folders there, between two calls.
    std::function<void()> before_dos_call;

    MachineConfig() { write_limits.fill(-1); }
};

class Machine final : public MachineInput {
public:
    Machine(MachineConfig config, std::unique_ptr<Backend> backend);
    ~Machine() override;

    // MachineInput
    void push_key(uint16_t bios_word) override;
    // Typed keys enter the BIOS buffer one per event turn: a key is handed
    // over only when the buffer is empty and the program's keyboard check has
    // come back empty once since the previous one, so a loop that reads keys
    // until none is waiting takes one typed key per turn, however fast they
    // come (a blocking read takes the next at once). 64 keys wait at most.
    void type_key(uint16_t bios_word) override;
    void ctrl_c() override { pending_ctrl_c_ = true; }
    void ctrl_break() override { pending_ctrl_break_ = true; }
    void mouse_state(int x, int y, uint16_t buttons) override;
    bool key_buffer_empty() const override { return key_head_ == key_tail_; }
    const Vga& vga() const override { return vga_; }
    std::string current_dos_directory() const override { return drives_.current_directory(); }
    bool awaiting_input() const override { return awaiting_input_; }
    bool checking_keys() const override { return checking_keys_; }
    uint64_t empty_key_checks() const override { return empty_key_checks_; }
    uint64_t ticks_delivered() const override { return ticks_delivered_; }
    const ScreenNote& screen_note() const override { return note_; }
    void end_program(int code) override { terminate(code); }
    // The host's requests (host_signals.h) are taken only where the program
    // waits, for input (INT 16h) or for the display (3DAh), never between
    // two file calls: a survey's probe file or a settings file rewritten
    // in steps is never left half done. Not inside a handler.
    void take_host_requests() override;

    Vga& vga() { return vga_; }
    DosDrives& drives() { return drives_; }
    DosFiles& files() { return files_; }
    RunLog& run_log() { return run_log_; }
    Backend& backend() { return *backend_; }
    const std::string& program_path() const { return program_path_; }

    // A DOS service begins: the test's hook, then a safe point.
    void dos_service_entry() {
        if (before_dos_call_) [[unlikely]]
            before_dos_call_();
        safe_point();
    }
    // Deliver what is due: timer ticks, then Ctrl-Break, then Ctrl-C.
    void safe_point();

    void int10(Regs& r, void* buffer);
    void int16(Regs& r);
    void int21(Regs& r, void* buffer);
    void int33(Regs& r);
    void int2f(Regs& r, const void* buffer);
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // Memory: only video memory (A000h-AFFFh) answers; inline because a
    // screen redraw is one call per byte. The flag is only stored when it
    // changes: a store on every access costs more than the test.
    uint8_t peek(uint16_t segment, uint16_t offset) {
        if (status_in_a_row_) status_in_a_row_ = false;
        if (segment == 0xA000) [[likely]]
            return vga_.read_mem(offset);
        const uint32_t in_video = (static_cast<uint32_t>(segment) << 4) + offset - 0xA0000u;
        return in_video < 0x10000u ? vga_.read_mem(static_cast<uint16_t>(in_video)) : 0xFF;
    }
    void poke(uint16_t segment, uint16_t offset, uint8_t value) {
        if (status_in_a_row_) status_in_a_row_ = false;
        if (segment == 0xA000) [[likely]]
            return vga_.write_mem(offset, value);
        const uint32_t in_video = (static_cast<uint32_t>(segment) << 4) + offset - 0xA0000u;
        if (in_video < 0x10000u) vga_.write_mem(static_cast<uint16_t>(in_video), value);
    }

    // Runs of pokes: one call into the chip for the A000h segment, a poke a
    // byte for any other (whose offsets may wrap into or out of video memory).
    void poke_run(uint16_t segment, uint16_t offset, const uint8_t* source, uint16_t count) {
        if (count == 0) return;
        if (status_in_a_row_) status_in_a_row_ = false;
        if (segment == 0xA000) [[likely]]
            return vga_.write_run(offset, source, count);
        for (uint16_t i = 0; i < count; ++i) poke(segment, static_cast<uint16_t>(offset + i), source[i]);
    }
    void fill(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
        if (count == 0) return;
        if (status_in_a_row_) status_in_a_row_ = false;
        if (segment == 0xA000) [[likely]]
            return vga_.fill_run(offset, value, count);
        for (uint16_t i = 0; i < count; ++i) poke(segment, static_cast<uint16_t>(offset + i), value);
    }

    isr_t vector(uint8_t n) const { return vectors_[n]; }
    void set_vector(uint8_t n, isr_t handler) { vectors_[n] = handler; }

    // Ends the program: open files closed, back end shutdown, the exit
    // report, the process exit.
    [[noreturn]] void terminate(int code);

private:
    uint16_t pop_key();
    void take_typed_key(bool blocking);
    uint16_t peek_key() const { return key_buffer_[key_head_]; }
    void deliver_ticks();
    void call_handler(uint8_t n);
    void idle_wait();
    uint8_t retrace_status();
    void note_retrace(bool forced);
    void wait_virtual_or_once(uint64_t deadline);
    void write_report(int code);

    DosDrives drives_;
    DosFiles files_;
    RunLog run_log_{drives_};  // for the exit report
    Vga vga_;
    std::unique_ptr<Backend> backend_;
    std::string program_path_, report_path_;
    ReportFile report_;
    uint8_t dos_major_, dos_minor_;
    uint16_t country_;
    std::function<void(int)> exit_process_;
    std::function<void()> before_dos_call_;
    ScreenNote note_;  // what the program last said it shows

    std::array<isr_t, 256> vectors_{};
    bool in_handler_ = false;       // no tick or break inside a handler
    uint64_t ticks_delivered_ = 0;  // derived from the clock: ticks up to now / PIT_PER_TICK
    bool pending_ctrl_c_ = false, pending_ctrl_break_ = false;
    bool awaiting_input_ = false;      // inside an idle poll or a blocking key read
    bool checking_keys_ = false;       // at the safe point of a key check (INT 16h AH=01h/11h)
    uint64_t empty_key_checks_ = 0;    // key checks that found no key
    bool retrace_since_idle_ = false;  // the program waited for the display since the last idle poll

    // BIOS key buffer: 16 words, one kept free, as the BIOS has it.
    std::array<uint16_t, 16> key_buffer_{};
    unsigned key_head_ = 0, key_tail_ = 0;
    std::deque<uint16_t> typed_keys_;        // typed at the host, not yet in the buffer
    bool key_check_came_back_empty_ = true;  // since the last typed key was handed over

    // Mouse driver.
    bool mouse_present_;
    int mouse_x_ = 320, mouse_y_ = 175;
    uint16_t mouse_buttons_ = 0;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 349;
    int host_x_ = -1, host_y_ = -1;  // last host position, to see it move
    // Button states the host went through that function 03h has not yet
    // reported: each read reports the next one, so a click shorter than
    // the program's sampling is still seen pressed once, then released.
    std::deque<uint16_t> button_changes_;

    // Input status 1 (3DAh): the last status reported, and whether the read
    // before this one was also a 3DAh read (a retrace wait).
    uint8_t last_status_ = 0;
    bool status_in_a_row_ = false;
    uint64_t last_retrace_frame_ = 0;
};

namespace detail {
// The installed machine as a plain pointer, for the inline machine() below.
inline Machine* current_machine = nullptr;
// A service called with no machine installed: a fault of the program's
// start, reported and ended.
[[noreturn]] void no_machine();
}  // namespace detail

// The installed machine; the host's start-up (program_start.h) or a test
// installs it before the program's first service.
inline Machine& machine() {
    if (Machine* m = detail::current_machine) [[likely]]
        return *m;
    detail::no_machine();
}
// Installs a machine (tests install one with their own back end); null
// removes it.
void install_machine(std::unique_ptr<Machine> m);

}  // namespace kt
