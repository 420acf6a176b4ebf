// The BIOS keyboard (INT 16h): its 16-word buffer, and the keys typed at the
// host that wait for the program's turn.
#include "platform/machine/machine.h"

namespace kt {
namespace {
constexpr uint16_t CTRL_C_WORD = 0x2E03;
constexpr size_t TYPED_KEYS_MAX = 64;  // a burst longer than any person types
}  // namespace

void Machine::push_key(uint16_t bios_word) {
    if (bios_word == CTRL_C_WORD) {
        ctrl_c();  // DOS takes Ctrl-C out of the input as a break
        return;
    }
    unsigned next = (key_tail_ + 1) % key_buffer_.size();
    if (next == key_head_) return;  // full: the BIOS drops the key
    key_buffer_[key_tail_] = bios_word;
    key_tail_ = next;
}

uint16_t Machine::pop_key() {
    uint16_t word = key_buffer_[key_head_];
    key_head_ = (key_head_ + 1) % key_buffer_.size();
    return word;
}

void Machine::type_key(uint16_t bios_word) {
    if (bios_word == CTRL_C_WORD) {
        ctrl_c();
        return;
    }
    if (typed_keys_.size() < TYPED_KEYS_MAX) typed_keys_.push_back(bios_word);
}

void Machine::take_typed_key(bool blocking) {
    if (typed_keys_.empty() || !key_buffer_empty()) return;
    if (!blocking && !key_check_came_back_empty_) return;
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
            take_typed_key(true);
            if (!key_buffer_empty()) break;
        }
        r.ax = pop_key();
        return;
    case 0x01:
    case 0x11:
        checking_keys_ = true;
        safe_point();
        checking_keys_ = false;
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
            ++empty_key_checks_;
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

}  // namespace kt
