// The seam between the virtual PC and the host: a back end supplies time,
// input and (optionally) a picture. The headless back end is the default and a
// full citizen; the SDL window is another. Only the factory in
// startup/backend_choice.cpp chooses between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc.h"

namespace kt {

class Vga;

// 8253 timer input clock: every time figure of the virtual PC is counted in
// these units so that ticks (65536 clocks) and retraces derive exactly.
inline constexpr uint64_t PIT_HZ = 1193182;
inline constexpr uint64_t PIT_PER_TICK = 65536;
inline constexpr uint64_t PIT_PER_RETRACE = PIT_HZ / 70;  // 70 Hz in mode 10h

// What the program last said it shows, through the screen watcher of pc.h.
struct ScreenNote {
    int screen = -1;       // its screen; -1: none noted yet
    bool message = false;  // a message box over that screen
    bool waits = false;    // it waits for the user's answer (not working on its own)
    std::string name;      // as its console heading names it
    std::string text;      // a message's own text
    // "Screen 1: directory", "Message", or a stand-in before the first note.
    std::string heading() const {
        if (message) return name;
        if (screen < 0) return "the program's first screen";
        return "Screen " + std::to_string(screen) + ": " + name;
    }
};

// What a back end may do to the machine: the input side of the hardware.
class MachineInput {
public:
    virtual ~MachineInput() = default;
    virtual void push_key(uint16_t bios_word) = 0;  // into the BIOS buffer
    // A key typed at the host's keyboard, at whatever speed: the keyboard
    // holds it until the program's turn takes it (see Machine::type_key).
    virtual void type_key(uint16_t bios_word) { push_key(bios_word); }
    virtual void ctrl_c() = 0;                                     // INT 23h at the next safe point
    virtual void ctrl_break() = 0;                                 // INT 1Bh at the next safe point
    virtual void mouse_state(int x, int y, uint16_t buttons) = 0;  // 640x350 space
    virtual bool key_buffer_empty() const = 0;
    virtual const Vga& vga() const = 0;
    // The DOS current drive and directory, e.g. "C:\KESTRANE".
    virtual std::string current_dos_directory() const = 0;
    // True while the program waits for input (an idle keyboard poll or a
    // blocking key read); false in a retrace wait. A script types its next
    // key only then, so keys are never taken by a busy loop.
    virtual bool awaiting_input() const { return false; }
    // True while the program looks whether a key is waiting (it may go on
    // working when none is): a screen that works on its own takes its
    // scripted keys then.
    virtual bool checking_keys() const { return false; }
    // How many of the program's key checks have found no key.
    virtual uint64_t empty_key_checks() const { return 0; }
    // Timer interrupts delivered since the start.
    virtual uint64_t ticks_delivered() const { return 0; }
    // What the program last said it shows (pc.h's screen watcher).
    virtual const ScreenNote& screen_note() const {
        static const ScreenNote none;
        return none;
    }
    // Ends the program with `code`, as INT 21h AH=4Ch would (a back end that
    // gives up on a run).
    virtual void end_program(int code) = 0;
    // Acts on the host's requests (host_signals.h) now, as the machine does
    // at its waits: only for a back end inside wait_until(), for a host
    // that ends the process once its own message is answered.
    virtual void take_host_requests() {}
};

class Backend {
public:
    virtual ~Backend() = default;
    // True when time is virtual (advances only while the program waits).
    virtual bool virtual_clock() const = 0;
    // Current time in PIT clocks since start.
    virtual uint64_t now() const = 0;
    // The program has nothing to do before `deadline` (PIT clocks): sleep
    // until then or until host input arrives (real clock), or move the
    // virtual clock there after giving scripted input its turn. Input is fed
    // through `in`. Returns early when input arrived.
    virtual void wait_until(MachineInput& in, uint64_t deadline) = 0;
    // A cheap look at host input at a safe point; never sleeps.
    virtual void poll(MachineInput& in) = 0;
    // A vertical retrace has begun: the CRTC's page is what the monitor shows.
    // Called when the program sees the retrace bit of 3DAh rise, and at the
    // next safe point of every further 70 Hz frame of the clock (so an idle
    // program's pointer moves are shown too).
    //
    // How 3DAh is composed: the machine derives bit 3 (vertical retrace) and
    // bit 0 (display disabled) from now(): both are set during the first
    // PIT_PER_RETRACE / 16 clocks of every frame of PIT_PER_RETRACE clocks.
    // When the program reads 3DAh twice in a row (no other port or memory
    // access between) and would see the same status, it is waiting for the
    // edge: the machine calls wait_until(the edge) and reports the flipped
    // status. Vga::in(0x3DA, bits) receives these two bits and returns them
    // (with whatever else it keeps) and resets the attribute flip-flop.
    virtual void retrace(MachineInput& in) = 0;
    // The program is about to end with `code`.
    virtual void shutdown(MachineInput& in, int code) = 0;
};

}  // namespace kt
