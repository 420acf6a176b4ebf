// A tiny DOS program for end-to-end runs of the real host main(): it does
// what its arguments say, in order, and prints what it sees on handle 1.
//   echo TEXT     print TEXT
//   path          print argv[0]
//   cwd           print the current drive and directory
//   cd PATH       change directory (and drive, when PATH has one)
//   mkdir PATH    make a directory
//   write PATH    create PATH holding "data"
//   fill PATH     create PATH and write to it until its disk takes no more
//   delete PATH   delete PATH
//   keys          print each key word until Esc (polling as an event loop does)
//   ticks N       idle-poll until N timer ticks have arrived, print them
//   retrace       wait for the next vertical retrace (port 3DAh)
//   mouse         print the mouse position at each change until a click ends
//   breaks        hook 1Bh/23h and print "break" / "ctrl-c" until Esc
//   country       print DOS version and country code
//   raise SIG     the host signal INT, TERM or HUP, sent to itself
//   open PATH     create PATH and keep it open
//   exit N        INT 21h AH=4Ch with N
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ascii_case.h"
#include "platform/pc.h"

namespace {

volatile uint32_t ticks = 0;
isr_t old_timer = nullptr;
void timer(IntFrame& f) {
    ticks = ticks + 1;
    chain_intr(old_timer, f);
}

volatile int breaks = 0, ctrl_cs = 0;
void on_break(IntFrame&) { breaks = breaks + 1; }
void on_ctrl_c(IntFrame&) { ctrl_cs = ctrl_cs + 1; }

void say(const std::string& text) {
    std::string line = text + "\r\n";
    uint16_t done = 0;
    dos_write(1, line.data(), static_cast<uint16_t>(line.size()), &done);
}

bool key_waiting(uint16_t& word) {
    Regs r;
    r.ax = 0x1100;
    int86(0x16, r);
    if (r.flags & FLAG_ZERO) return false;
    word = r.ax;
    return true;
}

uint16_t read_key() {
    Regs r;
    r.ax = 0x1000;
    int86(0x16, r);
    return r.ax;
}

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

std::string cwd() {
    Regs r;
    r.ax = 0x1900;
    int86(0x21, r);
    char dir[64];
    dos_getcwd(0, dir);
    return std::string(1, static_cast<char>('A' + (r.ax & 0xFF))) + ":\\" + dir;
}

void keys() {
    for (;;) {
        uint16_t w;
        if (!key_waiting(w)) continue;
        w = read_key();
        say("key " + hex(w));
        if ((w >> 8) == 0x01) return;
    }
}

void mouse() {
    Regs r;
    r.ax = 0;
    int86(0x33, r);
    if (r.ax == 0) {
        say("no mouse");
        return;
    }
    int last_x = -1, last_y = -1, last_b = 0;
    for (;;) {
        uint16_t w;
        if (key_waiting(w) && (read_key() >> 8) == 0x01) return;
        r = Regs{};
        r.ax = 3;
        int86(0x33, r);
        if (r.cx != last_x || r.dx != last_y || r.bx != last_b) {
            say("mouse " + std::to_string(r.cx) + " " + std::to_string(r.dx) + " " + std::to_string(r.bx));
            bool released = last_b && !r.bx;
            last_x = r.cx, last_y = r.dx, last_b = r.bx;
            if (released) return;
        }
    }
}

const char* probe_title() { return "the platform's test probe"; }

}  // namespace

// Its commands are DOS arguments; it reads no files of its own.
extern const DosProgramAbout dos_program_about = {probe_title, nullptr, nullptr, true, nullptr, 0, nullptr, nullptr};

int dos_main(int argc, char** argv) {
    old_timer = dos_getvect(0x08);
    dos_setvect(0x08, timer);
    for (int i = 1; i < argc; ++i) {
        std::string cmd = argv[i];
        std::string arg = i + 1 < argc ? argv[i + 1] : "";
        if (cmd == "echo")
            say(argv[++i]);
        else if (cmd == "path")
            say(argv[0]);
        else if (cmd == "cwd")
            say(cwd());
        else if (cmd == "cd") {
            ++i;
            uint16_t err = dos_chdir(arg.c_str());
            if (!err && arg.size() >= 2 && arg[1] == ':') {
                Regs r;
                r.ax = 0x0E00;
                r.dx = static_cast<uint16_t>(ascii_upper(arg[0]) - 'A');
                int86(0x21, r);
            }
            if (err) say("cd error " + std::to_string(err));
        } else if (cmd == "mkdir") {
            ++i;
            if (uint16_t err = dos_mkdir(arg.c_str())) say("mkdir error " + std::to_string(err));
        } else if (cmd == "write") {
            ++i;
            dos_handle h;
            uint16_t done;
            uint16_t err = dos_create(arg.c_str(), 0, &h);
            if (!err) err = dos_write(h, "data", 4, &done);
            if (!err) err = dos_close(h);
            say(err ? "write error " + std::to_string(err) : "written");
        } else if (cmd == "fill") {
            ++i;
            dos_handle h;
            uint16_t done = 1;
            static const char block[4096] = {};
            uint16_t err = dos_create(arg.c_str(), 0, &h);
            while (!err && done > 0) err = dos_write(h, block, sizeof block, &done);
            if (!err) err = dos_close(h);
            say(err ? "fill error " + std::to_string(err) : "filled");
        } else if (cmd == "delete") {
            ++i;
            if (uint16_t err = dos_delete(arg.c_str())) say("delete error " + std::to_string(err));
        } else if (cmd == "retrace") {
            while (inp(0x3DA) & 8) {
            }
            while (!(inp(0x3DA) & 8)) {
            }
        } else if (cmd == "keys")
            keys();
        else if (cmd == "ticks") {
            ++i;
            uint32_t start = ticks, n = static_cast<uint32_t>(std::stoul(arg));
            uint16_t w;
            while (ticks - start < n) key_waiting(w);
            say("ticks " + std::to_string(ticks - start));
        } else if (cmd == "mouse")
            mouse();
        else if (cmd == "country") {
            Regs r;
            r.ax = 0x3000;
            int86(0x21, r);
            uint8_t info[5] = {};
            Regs c;
            c.ax = 0x6501;
            c.bx = 0xFFFF;
            c.dx = 0xFFFF;
            c.cx = 5;
            int86x(0x21, c, info);
            say("dos " + std::to_string(r.ax & 0xFF) + "." + std::to_string(r.ax >> 8) + " country " +
                std::to_string(info[3] | info[4] << 8));
        } else if (cmd == "breaks") {
            dos_setvect(0x1B, on_break);
            dos_setvect(0x23, on_ctrl_c);
            int seen_b = 0, seen_c = 0;
            for (;;) {
                uint16_t w;
                if (breaks != seen_b) say("break"), seen_b = breaks;
                if (ctrl_cs != seen_c) say("ctrl-c"), seen_c = ctrl_cs;
                if (key_waiting(w) && (read_key() >> 8) == 0x01) break;
            }
        } else if (cmd == "raise") {
            // The host's signal, as a terminal or a shutdown sends it.
            ++i;
#ifdef SIGHUP
            std::raise(arg == "INT" ? SIGINT : arg == "HUP" ? SIGHUP
                                                            : SIGTERM);
#else
            std::raise(arg == "INT" ? SIGINT : SIGTERM);  // Windows has no SIGHUP
#endif
        } else if (cmd == "open") {
            ++i;
            dos_handle h;
            if (uint16_t err = dos_create(arg.c_str(), 0, &h)) say("open error " + std::to_string(err));
        } else if (cmd == "exit") {
            Regs r;
            r.ax = static_cast<uint16_t>(0x4C00 | (std::stoi(argv[++i]) & 0xFF));
            int86(0x21, r);
        } else
            say("unknown " + cmd);
    }
    return 0;
}
