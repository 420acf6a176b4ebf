// The machine itself: its making and installing, the interrupts it delivers at
// safe points, and the program's end. Each device is a file of its own here.
#include "platform/machine/machine.h"

#include <cstdio>
#include <cstdlib>

namespace kt {
namespace {

std::unique_ptr<Machine> installed;  // the machine pc.h's services reach

// A long stall loses ticks, as masked interrupts do on the hardware.
constexpr uint64_t MAX_TICKS_BEHIND = 18;

void bios_tick(IntFrame&) {}                                  // the platform keeps the time of day itself
void ctrl_break_to_ctrl_c(IntFrame&) { machine().ctrl_c(); }  // DOS turns a break into INT 23h
void terminate_on_ctrl_c(IntFrame&) { machine().terminate(0); }
void fail_critical_error(IntFrame& f) { f.r.ax = static_cast<uint16_t>((f.r.ax & 0xFF00) | 3); }

struct HandlerScope {
    explicit HandlerScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~HandlerScope() { flag_ = false; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
    bool& flag_;
};

}  // namespace

void detail::no_machine() {
    std::fputs("kt: a DOS service was called before the machine was built\n", stderr);
    std::abort();
}

void install_machine(std::unique_ptr<Machine> m) {
    detail::current_machine = m.get();
    installed = std::move(m);
}

Machine::Machine(MachineConfig config, std::unique_ptr<Backend> backend)
    : drives_(std::move(config.drives)),
      files_(drives_),
      backend_(std::move(backend)),
      program_path_(std::move(config.program_path)),
      report_path_(std::move(config.report_path)),
      report_(report_path_.empty() || config.report ? std::move(config.report) : open_report_file(report_path_)),
      dos_major_(config.dos_major),
      dos_minor_(config.dos_minor),
      country_(config.country),
      exit_process_(std::move(config.exit_process)),
      before_dos_call_(std::move(config.before_dos_call)),
      mouse_present_(config.mouse) {
    if (config.disk_space) files_.set_disk_space_source(std::move(config.disk_space));
    run_log_.want_crcs(report_ != nullptr);
    for (int d = 0; d < DRIVE_COUNT; ++d)
        if (config.write_limits[d] >= 0) files_.set_write_limit(d, static_cast<uint64_t>(config.write_limits[d]));
    vectors_[0x08] = bios_tick;
    vectors_[0x1B] = ctrl_break_to_ctrl_c;
    vectors_[0x23] = terminate_on_ctrl_c;
    vectors_[0x24] = fail_critical_error;
}

Machine::~Machine() = default;

// ------------------------------------------------------------- interrupts

void Machine::call_handler(uint8_t n) {
    isr_t isr = vectors_[n];
    if (!isr) return;
    HandlerScope scope(in_handler_);
    IntFrame frame{};
    isr(frame);
}

void Machine::deliver_ticks() {
    uint64_t due = backend_->now() / PIT_PER_TICK;
    if (due > ticks_delivered_ + MAX_TICKS_BEHIND) ticks_delivered_ = due - 1;
    while (ticks_delivered_ < due) {
        ++ticks_delivered_;
        call_handler(0x08);
    }
}

void Machine::safe_point() {
    if (in_handler_) return;
    backend_->poll(*this);
    // Most safe points fall inside one retrace frame and one tick: nothing
    // is due then, and only the clock is read.
    uint64_t now = backend_->now();
    if (now / PIT_PER_RETRACE != last_retrace_frame_) {
        note_retrace(false);
        now = backend_->now();
    }
    if (now / PIT_PER_TICK > ticks_delivered_) deliver_ticks();
    if (pending_ctrl_break_) {
        pending_ctrl_break_ = false;
        call_handler(0x1B);
    }
    if (pending_ctrl_c_) {
        pending_ctrl_c_ = false;
        call_handler(0x23);
    }
}

void Machine::terminate(int code) {
    code &= 0xFF;
    files_.close_all();
    files_.flush_console();
    backend_->shutdown(*this, code);
    write_report(code);
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_process_) exit_process_(code);
    std::exit(code);
}

}  // namespace kt
