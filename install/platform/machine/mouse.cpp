// The mouse driver (INT 33h): the host's pointer in the program's range, and
// every button change it went through.
#include <algorithm>

#include "platform/machine/machine.h"

namespace kt {
namespace {
constexpr size_t BUTTON_CHANGES_MAX = 8;  // beyond that, only the latest state counts

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi
                                                               : v; }
}  // namespace

void Machine::mouse_state(int x, int y, uint16_t buttons) {
    // A report with an unmoved host pointer leaves the position alone, so a place the program set
    // through function 04h holds until the host pointer really moves.
    if (x != host_x_ || y != host_y_) {
        host_x_ = x;
        host_y_ = y;
        mouse_x_ = clamp(x, min_x_, max_x_);
        mouse_y_ = clamp(y, min_y_, max_y_);
    }
    // Compared with the newest queued state, not the one last read: with 1 then 0 waiting, another
    // 0 adds nothing, but a 1 is a new press.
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
    // Coordinates are signed 16-bit words: FFFFh means -1, not 65535.
    auto s = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
    switch (r.ax) {
    case 0x00:
        r.ax = 0xFFFF;
        r.bx = 2;
        min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 349;
        mouse_x_ = 320, mouse_y_ = 175;
        return;
    case 0x03:
        // One change is taken per read; with none waiting, the last state is reported again.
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
        // Bounds may come in either order: CX=639, DX=0 still gives 0 to 639, keeping min <= max
        // for clamp.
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

}  // namespace kt
