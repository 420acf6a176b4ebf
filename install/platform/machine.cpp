#include "platform/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/country.h"
#include "platform/host_console.h"
#include "platform/host_signals.h"

namespace kt {
namespace {

std::unique_ptr<Machine> installed;  // the machine pc.h's services reach

// Vertical retrace: the first part of every 70 Hz frame.
constexpr uint64_t RETRACE_CLOCKS = PIT_PER_RETRACE / 16;
constexpr uint8_t STATUS_RETRACE = 0x08, STATUS_BLANK = 0x01;
// A long stall loses ticks, as masked interrupts do on the hardware.
constexpr uint64_t MAX_TICKS_BEHIND = 18;
constexpr uint16_t CTRL_C_WORD = 0x2E03;
constexpr size_t TYPED_KEYS_MAX = 64;     // a burst longer than any person types
constexpr size_t BUTTON_CHANGES_MAX = 8;  // beyond that, only the latest state counts

void bios_tick(IntFrame&) {}                                  // the platform keeps the time of day itself
void ctrl_break_to_ctrl_c(IntFrame&) { machine().ctrl_c(); }  // DOS turns a break into INT 23h
void terminate_on_ctrl_c(IntFrame&) { machine().terminate(0); }
// The answer goes in AL, 3 for Fail; AH keeps what it held.
void fail_critical_error(IntFrame& f) { f.r.ax = static_cast<uint16_t>((f.r.ax & 0xFF00) | 3); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi
                                                               : v; }

// Holds the flag true while a handler runs and drops it on return or exception. It clears the flag
// instead of restoring it, so two scopes on one flag must not nest; safe_point's early return sees
// to that.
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
    // Switched before the move below destroys the old machine, so machine() already gives the new
    // one by then. With null, the next service call aborts in no_machine.
    detail::current_machine = m.get();
    installed = std::move(m);
}

// Members initialise in the order the class declares them, not the order here: drives_ must stay
// declared before files_, and report_path_ before report_, which reads it. A report the config
// already holds open is kept; otherwise a non-empty path is opened here.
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
    for (int d = 0; d < DRIVE_COUNT; ++d)
        if (config.write_limits[d] >= 0) files_.set_write_limit(d, static_cast<uint64_t>(config.write_limits[d]));
    // The other vectors stay null, and call_handler skips a null vector.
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
    // The handler gets zeroed registers of its own, so nothing it writes there reaches the
    // interrupted service.
    IntFrame frame{};
    isr(frame);
}

void Machine::deliver_ticks() {
    uint64_t due = backend_->now() / PIT_PER_TICK;
    // With 100 delivered and 130 due, the count jumps to 129 and a single tick runs; the others
    // are lost. A gap of exactly 18 is still delivered in full.
    if (due > ticks_delivered_ + MAX_TICKS_BEHIND) ticks_delivered_ = due - 1;
    while (ticks_delivered_ < due) {
        ++ticks_delivered_;
        call_handler(0x08);
    }
}

void Machine::take_host_requests() {
    if (in_handler_ || !host_requests.load(std::memory_order_relaxed)) [[likely]]
        return;
    // Takes and clears all requests in one step, so one that arrives after the test above is not
    // lost. An end request wins over a break, because terminate does not return. The break is only
    // marked here; the next safe point runs INT 23h.
    int requests = host_requests.exchange(0, std::memory_order_relaxed);
    if (requests & HOST_END) terminate(10);
    if (requests & HOST_BREAK) pending_ctrl_c_ = true;
}

void Machine::safe_point() {
    if (in_handler_) return;
    // Polled first, so a break that comes in here is handled in this same call.
    backend_->poll(*this);
    // Most safe points fall inside one retrace frame and one tick: nothing
    // is due then, and only the clock is read.
    uint64_t now = backend_->now();
    if (now / PIT_PER_RETRACE != last_retrace_frame_) {
        note_retrace(false);
        // Read again, because the back end's retrace work may have taken time.
        now = backend_->now();
    }
    if (now / PIT_PER_TICK > ticks_delivered_) deliver_ticks();
    if (pending_ctrl_break_) {
        // Cleared before the call, so a break raised while the handler runs stays pending. The
        // default handler marks a Ctrl-C, which the test below picks up at once; that is why
        // Ctrl-Break comes first.
        pending_ctrl_break_ = false;
        call_handler(0x1B);
    }
    if (pending_ctrl_c_) {
        pending_ctrl_c_ = false;
        call_handler(0x23);
    }
}

void Machine::terminate(int code) {
    // A DOS return code is one byte: 256 ends as 0.
    code &= 0xFF;
    files_.close_all();
    files_.flush_console();
    backend_->shutdown(*this, code);
    write_report(code);
    std::fflush(stdout);
    std::fflush(stderr);
    // Should the replacement return, std::exit still ends the process, as [[noreturn]] demands.
    if (exit_process_) exit_process_(code);
    std::exit(code);
}

void Machine::write_report(int code) {
    if (!report_) return;
    // C streams, not file streams: those would need a newer C runtime on
    // Windows than the programs may import from.
    std::ostringstream text;
    text << "exit=" << code << "\n"
         << "cwd=" << drives_.current_directory() << "\n";
    run_log_.write(text);
    const std::string bytes = text.str();
    std::FILE* report = report_.release();
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), report) == bytes.size();
    // Flushed and asked before the close: the Windows build's close may
    // answer success after its last write failed (seen under Wine).
    if (std::fflush(report) != 0 || std::ferror(report)) written = false;
    if (std::fclose(report) != 0) written = false;
    const std::string reason = errno ? std::strerror(errno) : "it was cut short";
    // One line (a message box where there is no console); the exit code
    // stays the program's: it tells what became of the install, which the
    // lost report would only have listed.
    if (!written) host_tell_user("kt: cannot write the exit report " + report_path_ + ": " + reason + "\n", true);
}

// Gathers output into lines, which may arrive in pieces over several calls, and keeps the text of
// the latest line shaped like a heading. "== Copy ==" has 10 characters, so 4 are taken from
// position 3: "Copy". A line needs more than 6 characters, or the two marks would enclose nothing.
// Characters past 200 are dropped, which bounds the buffer when no line end comes.
void Machine::note_output(const void* data, size_t count) {
    const char* text = static_cast<const char*>(data);
    for (size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            if (output_line_.size() < 200) output_line_ += c;
            continue;
        }
        const std::string& l = output_line_;
        if (l.size() > 6 && l.compare(0, 3, "== ") == 0 && l.compare(l.size() - 3, 3, " ==") == 0)
            heading_ = l.substr(3, l.size() - 6);
        output_line_.clear();
    }
}

// ----------------------------------------------------------------- waiting

void Machine::idle_wait() {
    if (in_handler_) return;  // a handler never waits: time stands still for it
    // What the program wrote is out before it waits for the user, so a run
    // can be followed as it goes; an idle poll with nothing written since
    // the last one costs nothing.
    if (files_.take_unflushed()) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    awaiting_input_ = true;
    // The start of the next tick: from 5.3 ticks the sleep aims at 6, so the safe point below can
    // deliver that tick on waking.
    uint64_t deadline = (backend_->now() / PIT_PER_TICK + 1) * PIT_PER_TICK;
    backend_->wait_until(*this, deadline);
    awaiting_input_ = false;
    take_host_requests();  // a request that came during the sleep
    safe_point();
}

// Sleeps toward the deadline, once on a real clock and repeatedly on a virtual one. The guard ends
// the loop should a virtual clock stop advancing.
void Machine::wait_virtual_or_once(uint64_t deadline) {
    if (!backend_->virtual_clock()) {
        // Coarse host sleeps may wake early or late; the caller reports the
        // awaited edge either way.
        backend_->wait_until(*this, deadline);
        return;
    }
    // Early returns deliver scripted input; each one uses up a step.
    for (int guard = 0; guard < 100000 && backend_->now() < deadline; ++guard)
        backend_->wait_until(*this, deadline);
}

// Tells the back end of a retrace. Without edge_seen it does so only when the frame number has
// changed; with it, always, since a sleep that woke early reports the edge while the clock is
// still in the old frame.
void Machine::note_retrace(bool edge_seen) {
    uint64_t frame = backend_->now() / PIT_PER_RETRACE;
    if (!edge_seen && frame == last_retrace_frame_) return;
    last_retrace_frame_ = frame;
    backend_->retrace(*this);
}

// Answers a 3DAh read from the clock's position in the frame. A second read in a row that finds
// the same status is taken as a wait loop: it sleeps to the next edge and returns the opposite
// status, so the program's loop ends without spinning through the frame.
uint8_t Machine::retrace_status() {
    take_host_requests();
    safe_point();
    uint64_t now = backend_->now();
    uint64_t phase = now % PIT_PER_RETRACE;
    uint8_t status = phase < RETRACE_CLOCKS ? STATUS_RETRACE | STATUS_BLANK : 0;
    if (status_in_a_row_ && status == last_status_ && !in_handler_) {
        // The program is waiting for the next edge: sleep until it, and
        // report it even if a coarse sleep woke a little early.
        uint64_t deadline = now - phase + (status & STATUS_RETRACE ? RETRACE_CLOCKS : PIT_PER_RETRACE);
        // now - phase is the frame's start. If a frame had 1600 clocks and retrace took the first
        // 100, a read at 3500 would have phase 300 and sleep until 3200 + 1600 = 4800.
        wait_virtual_or_once(deadline);
        // Retrace sets both bits and the rest of the frame clears both, so flipping both gives the
        // other state.
        status = last_status_ ^ (STATUS_RETRACE | STATUS_BLANK);
        retrace_since_idle_ = true;
    }
    if ((status & STATUS_RETRACE) && !(last_status_ & STATUS_RETRACE)) note_retrace(true);
    safe_point();
    last_status_ = status;
    // Set after the safe point, so a handler that touches ports there does not break the program's
    // run of reads.
    status_in_a_row_ = true;
    return status;
}

// ---------------------------------------------------------------- keyboard

void Machine::push_key(uint16_t bios_word) {
    if (bios_word == CTRL_C_WORD) {
        ctrl_c();  // DOS takes Ctrl-C out of the input as a break
        return;
    }
    // Equal head and tail mean empty, so the buffer is full at 15 words: with head 0 and tail 15,
    // next is 0 and the key is dropped.
    unsigned next = (key_tail_ + 1) % key_buffer_.size();
    if (next == key_head_) return;  // full: the BIOS drops the key
    key_buffer_[key_tail_] = bios_word;
    key_tail_ = next;
}

uint16_t Machine::pop_key() {
    // The buffer must not be empty here; int16 checks that before calling.
    uint16_t word = key_buffer_[key_head_];
    key_head_ = (key_head_ + 1) % key_buffer_.size();
    return word;
}

void Machine::type_key(uint16_t bios_word) {
    // Ctrl-C skips the queue, so it acts at the next safe point even when earlier keys still wait.
    if (bios_word == CTRL_C_WORD) {
        ctrl_c();
        return;
    }
    if (typed_keys_.size() < TYPED_KEYS_MAX) typed_keys_.push_back(bios_word);
}

void Machine::take_typed_key(bool blocking) {
    if (typed_keys_.empty() || !key_buffer_empty()) return;
    if (!blocking && !key_check_came_back_empty_) return;
    // Cannot be dropped: the buffer was just found empty, and type_key lets no Ctrl-C into the
    // queue.
    push_key(typed_keys_.front());
    typed_keys_.pop_front();
    key_check_came_back_empty_ = false;
}

void Machine::int16(Regs& r) {
    take_host_requests();
    switch (reg_hi(r.ax)) {
    case 0x00:
    case 0x10:
        for (;;) {
            safe_point();
            take_typed_key(true);
            if (!key_buffer_empty()) break;
            idle_wait();
            // Takes a key typed during the sleep without going round the loop again.
            take_typed_key(true);
            if (!key_buffer_empty()) break;
        }
        r.ax = pop_key();
        return;
    case 0x01:
    case 0x11:
        // The first empty check returns at once and is remembered. A further one with nothing
        // typed sleeps until about the next tick, so a loop that only polls the keyboard does not
        // keep the host busy.
        safe_point();
        take_typed_key(false);
        // The check that ends a turn's key loop comes back empty at once:
        // the next typed key belongs to the next turn.
        if (key_buffer_empty() && key_check_came_back_empty_) {
            if (retrace_since_idle_)
                retrace_since_idle_ = false;  // paced by the display: not idle
            else if (typed_keys_.empty())
                idle_wait();
            take_typed_key(false);
        }
        if (key_buffer_empty()) {
            key_check_came_back_empty_ = true;
            r.flags |= FLAG_ZERO;
        } else {
            r.flags &= static_cast<uint16_t>(~FLAG_ZERO);
            r.ax = peek_key();
        }
        return;
    case 0x02:
    case 0x12:
        safe_point();
        r.ax &= 0xFF00;  // no shift key held
        return;
    default:
        return;
    }
}

// ------------------------------------------------------------------- mouse

void Machine::mouse_state(int x, int y, uint16_t buttons) {
    // Only a move of the host's pointer counts, so a position set by function 04h or a reset holds
    // until then.
    if (x != host_x_ || y != host_y_) {
        host_x_ = x;
        host_y_ = y;
        mouse_x_ = clamp(x, min_x_, max_x_);
        mouse_y_ = clamp(y, min_y_, max_y_);
    }
    // Compared with the newest queued state, not the last one reported: with 0 reported, a press
    // and release queue 1 and then 0, though the release equals what the program last saw.
    const uint16_t last = button_changes_.empty() ? mouse_buttons_ : button_changes_.back();
    if (buttons == last) return;
    if (button_changes_.size() < BUTTON_CHANGES_MAX)
        button_changes_.push_back(buttons);
    else
        button_changes_.back() = buttons;
}

void Machine::int33(Regs& r) {
    safe_point();
    if (!mouse_present_) {
        if (r.ax == 0) r.ax = 0;
        return;
    }
    // Coordinates are signed 16-bit values: FFFFh is -1, not 65535.
    auto s = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
    switch (r.ax) {
    case 0x00:
        r.ax = 0xFFFF;
        r.bx = 2;
        min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 349;
        mouse_x_ = 320, mouse_y_ = 175;
        return;
    case 0x03:
        if (!button_changes_.empty()) {
            mouse_buttons_ = button_changes_.front();
            button_changes_.pop_front();
        }
        r.bx = mouse_buttons_;
        r.cx = static_cast<uint16_t>(mouse_x_);
        r.dx = static_cast<uint16_t>(mouse_y_);
        return;
    case 0x04:
        mouse_x_ = clamp(s(r.cx), min_x_, max_x_);
        mouse_y_ = clamp(s(r.dx), min_y_, max_y_);
        return;
    case 0x07:
        // Limits may come in either order: CX = 500 and DX = 100 give 100 to 500. The pointer is
        // then pulled inside them.
        min_x_ = std::min(s(r.cx), s(r.dx));
        max_x_ = std::max(s(r.cx), s(r.dx));
        mouse_x_ = clamp(mouse_x_, min_x_, max_x_);
        return;
    case 0x08:
        min_y_ = std::min(s(r.cx), s(r.dx));
        max_y_ = std::max(s(r.cx), s(r.dx));
        mouse_y_ = clamp(mouse_y_, min_y_, max_y_);
        return;
    default:
        return;  // 0Fh (mickey ratio) and the rest change nothing here
    }
}

// --------------------------------------------------------------- DOS calls

void Machine::int21(Regs& r, void* buffer) {
    dos_service_entry();
    // Success is the default; fail sets the flag again.
    r.flags &= static_cast<uint16_t>(~FLAG_CARRY);
    auto fail = [&r](uint16_t err) {
        r.ax = err;
        r.flags |= FLAG_CARRY;
    };
    switch (reg_hi(r.ax)) {
    case 0x0E: {
        drives_.select(reg_lo(r.dx));
        // Turns the last drive's index into a count, reported as at least 5: with C: last, index 2
        // gives 3, and AL returns 5.
        int last = drives_.last_mapped() + 1;
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (last < 5 ? 5 : last));
        return;
    }
    case 0x19:
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | drives_.current());
        return;
    case 0x30:
        // Version 6.22 gives 1606h: minor 22 (16h) in AH, major 6 in AL.
        r.ax = static_cast<uint16_t>(dos_minor_ << 8 | dos_major_);
        r.bx = 0xFF00;
        r.cx = 0;
        return;
    case 0x36: {
        // DL counts from 1 with 0 for the current drive, while drives here count from 0: DL = 3 is
        // index 2, C:.
        int drive = reg_lo(r.dx) == 0 ? drives_.current() : reg_lo(r.dx) - 1;
        DiskFree f = files_.disk_free(drive);
        r.ax = f.sectors_per_cluster;
        r.bx = f.free_clusters;
        r.cx = f.bytes_per_sector;
        r.dx = f.total_clusters;
        return;
    }
    case 0x4C:
        // Does not return, so control cannot run on into the next case.
        terminate(reg_lo(r.ax));
    case 0x65: {
        uint16_t cp = r.bx, country = r.dx;
        if (reg_lo(r.ax) != 0x01 || !buffer || r.cx < 5) return fail(DOSERR_INVALID_FUNCTION);
        // FFFFh asks for the active code page or country; any other value must match the one in
        // use.
        if ((cp != 0xFFFF && cp != ACTIVE_CODE_PAGE) || (country != 0xFFFF && country != country_))
            return fail(DOSERR_FILE_NOT_FOUND);
        r.cx = static_cast<uint16_t>(fill_country_info(country_, static_cast<uint8_t*>(buffer), r.cx));
        return;
    }
    default:
        return fail(DOSERR_INVALID_FUNCTION);
    }
}

// ----------------------------------------------------------- video and I/O

void Machine::int10(Regs& r, void* buffer) {
    switch (reg_hi(r.ax)) {
    case 0x00:
        // Bit 7 of AL is the BIOS's request to keep video memory, not part of the mode number: 90h
        // selects mode 10h.
        vga_.set_mode(reg_lo(r.ax) & 0x7F);
        return;
    case 0x0F:
        // AH holds the 80 text columns and AL the mode; clearing BH reports page 0.
        r.ax = static_cast<uint16_t>(80 << 8 | vga_.mode());
        r.bx &= 0x00FF;
        return;
    case 0x10:
        if (!buffer) return;
        if (reg_lo(r.ax) == 0x02) vga_.set_palette_registers(static_cast<const uint8_t*>(buffer));
        if (reg_lo(r.ax) == 0x12 && r.bx < 256) {
            // Cut to the end of the 256-entry table: from entry 250, a count of 16 becomes 6.
            uint16_t count = r.cx > 256 - r.bx ? static_cast<uint16_t>(256 - r.bx) : r.cx;
            vga_.set_dac_block(r.bx, count, static_cast<const uint8_t*>(buffer));
        }
        return;
    default:
        return;
    }
}

namespace {
// 3DAh is left out: in() answers it before this test, and a write to it is ignored.
bool vga_port(uint16_t port) { return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5; }
}  // namespace

uint8_t Machine::in(uint16_t port) {
    if (port == 0x3DA) return vga_.in(port, retrace_status());
    // Other port access between two status reads means the program is doing work, so the next 3DAh
    // read must not sleep.
    status_in_a_row_ = false;
    return vga_port(port) ? vga_.in(port) : 0xFF;
}

void Machine::out(uint16_t port, uint8_t value) {
    status_in_a_row_ = false;
    if (vga_port(port)) vga_.out(port, value);
}

}  // namespace kt
