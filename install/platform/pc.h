// The virtual PC as the installer sees it: the DOS, BIOS, VGA and mouse-driver
// services a real-mode DOS program reaches through INT instructions, I/O ports
// and far pointers into video memory. This header is the whole contract
// between the installer (flow, extract, gfx) and the platform layer; nothing
// host-specific appears here.
//
// Conventions follow the DOS C compilers of the day: register-only services go
// through int86(); services that pass a buffer or a path have a dos_* wrapper
// taking a plain pointer (what DS:DX or ES:DI would have held). Every wrapper
// returns 0 on success or the DOS error code that the service returns in AX
// with the carry flag set.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- registers

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    uint16_t flags = 0;  // FLAG_CARRY, FLAG_ZERO as the service leaves them
};

inline constexpr uint16_t FLAG_CARRY = 0x0001;
inline constexpr uint16_t FLAG_ZERO = 0x0040;

inline uint8_t reg_hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
inline uint8_t reg_lo(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }

// INT n for the register-only services:
//   10h  AH=00h set mode (AL = 10h graphics, 03h text)
//   16h  AH=11h key waiting? (ZF clear and AX = key word when one is waiting;
//        does not remove it), AH=10h read key (waits; AX = key word)
//   21h  AH=0Eh select drive (DL, 0 = A:; AL = number of drives),
//        AH=19h current drive (AL, 0 = A:), AH=30h DOS version (AL major,
//        AH minor), AH=36h disk free space (DL, 0 = default, 1 = A:;
//        AX sectors per cluster or FFFFh, BX free clusters, CX bytes per
//        sector, DX total clusters), AH=4Ch terminate (AL return code; does
//        not return)
//   33h  mouse driver, AX = 00h, 03h, 04h, 07h, 08h, 0Fh (a run without a
//        mouse answers AX = 0 to function 00h and nothing else)
void int86(uint8_t intno, Regs& r);

// INT n for services that take a buffer at ES:DX or ES:DI:
//   10h  AX=1002h palette registers (17 bytes at ES:DX),
//        AX=1012h DAC block (BX first, CX count, 3 bytes each at ES:DX)
//   21h  AX=6501h extended country information (BX code page, DX country,
//        CX buffer length, buffer at ES:DI; carry set on failure)
void int86x(uint8_t intno, Regs& r, void* es_buffer);

// ---------------------------------------------------------------- I/O ports

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);  // low byte to port, high to port+1

// -------------------------------------------------------- far memory access

// Video memory: segment A000h, offsets 0000h-FFFFh (page 1 at A800h is
// A000h:8000h). A byte access here is a CPU access to the VGA: it goes through
// the latches, map mask, set/reset and the rest. Other segments read as FFh
// and ignore writes.
uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
// The C library's far-memory copy and fill: `count` bytes from `source`, or
// `value` every time, to segment:offset on, the offset wrapping within the
// segment. Each byte lands exactly as a pokeb of it would, in order; a
// program filling or copying video memory does it this way (a string
// instruction), not a byte at a time.
void far_memcpy(uint16_t segment, uint16_t offset, const void* source, uint16_t count);
void far_memset(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count);

// ---------------------------------------------------------- interrupt vectors

// What an interrupt handler sees: the registers of the interrupted service
// (for INT 24h, AX/DI as DOS passes them; the handler's answer goes in AL).
struct IntFrame {
    Regs r;
};
using isr_t = void (*)(IntFrame& frame);

// INT 21h AH=35h / AH=25h. Vectors 08h (timer), 1Bh (Ctrl-Break), 23h
// (Ctrl-C) and 24h (critical error) are honoured; the platform's defaults are
// the BIOS tick, nothing, terminate, and Fail.
isr_t dos_getvect(uint8_t intno);
void dos_setvect(uint8_t intno, isr_t handler);

// Continue in a previously installed handler (a null handler does nothing).
void chain_intr(isr_t previous, IntFrame& frame);

// --------------------------------------------------------- DOS file services

using dos_handle = int16_t;

// Error codes of INT 21h as returned in AX.
enum : uint16_t {
    DOSERR_INVALID_FUNCTION = 1,
    DOSERR_FILE_NOT_FOUND = 2,
    DOSERR_PATH_NOT_FOUND = 3,
    DOSERR_TOO_MANY_OPEN = 4,
    DOSERR_ACCESS_DENIED = 5,
    DOSERR_INVALID_HANDLE = 6,
    DOSERR_INVALID_DRIVE = 15,
    DOSERR_NOT_SAME_DEVICE = 17,
    DOSERR_NO_MORE_FILES = 18,
    DOSERR_WRITE_PROTECT = 19,
};

// Open modes (AL of function 3Dh).
enum : uint8_t { DOS_OPEN_READ = 0,
                 DOS_OPEN_WRITE = 1,
                 DOS_OPEN_READWRITE = 2 };

// File attributes.
enum : uint16_t {
    DOS_ATTR_NORMAL = 0x00,
    DOS_ATTR_READONLY = 0x01,
    DOS_ATTR_HIDDEN = 0x02,
    DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_VOLUME = 0x08,
    DOS_ATTR_DIRECTORY = 0x10,
    DOS_ATTR_ARCHIVE = 0x20,
};

// Paths are DOS paths ("C:\DIR\FILE.EXT", "FILE.EXT", "..\X"), at most 127
// characters, '\' as the separator.
uint16_t dos_create(const char* path, uint16_t attributes, dos_handle* handle);             // 3Ch
uint16_t dos_open(const char* path, uint8_t mode, dos_handle* handle);                      // 3Dh
uint16_t dos_close(dos_handle handle);                                                      // 3Eh
uint16_t dos_read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done);         // 3Fh
uint16_t dos_write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done);  // 40h
uint16_t dos_delete(const char* path);                                                      // 41h
uint16_t dos_rename(const char* from, const char* to);                                      // 56h
uint16_t dos_mkdir(const char* path);                                                       // 39h
uint16_t dos_chdir(const char* path);                                                       // 3Bh
// 47h: current directory of a drive (0 = default, 1 = A:) without drive letter
// and leading backslash ("" at the root); buffer of 64 bytes.
uint16_t dos_getcwd(uint8_t drive, char buffer[64]);

// 4Eh / 4Fh: the disk transfer area as find-first fills it.
struct DosFindData {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
uint16_t dos_find_first(const char* pattern, uint16_t attributes, DosFindData* found);
uint16_t dos_find_next(DosFindData* found);

// The program's own path as DOS gives it to a program (argv[0]): a full DOS
// path with drive letter, e.g. "D:\INSTALL.EXE".
const char* dos_program_path();

// ------------------------------------------------- C library text streams

// fopen/fgets/fputs/fprintf/ferror/fclose of the DOS C library, over the
// file services above. Text mode ("rt", "wt"): a written '\n' becomes CR LF;
// on reading every CR is dropped and a Ctrl-Z byte ends the file. Binary
// mode ("rb", "wb") passes bytes unchanged.
struct DosStream;
DosStream* dos_fopen(const char* path, const char* mode);
char* dos_fgets(char* buffer, int size, DosStream* stream);
int dos_fputs(const char* text, DosStream* stream);
int dos_fprintf(DosStream* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int dos_ferror(DosStream* stream);
int dos_feof(DosStream* stream);
int dos_fclose(DosStream* stream);

// -------------------------------------------------------- the screen watcher

// INT 2Fh AH=C0h, the multiplex service of a resident watcher (a screen
// reader, a test harness) that the platform stands in for: AL=00h checks
// that one listens (AL = FFh then); AL=01h tells it what the program shows
// now, the note at ES:DX (copied before the call returns). The headless
// back end's script, its report and its waits take the screen from here,
// never from what the program prints.
struct DosScreenNote {
    int16_t screen;    // 0 up: the program's screen; DOS_NOTE_MESSAGE: a message box over it
    uint8_t waits;     // 1: it waits for the user's answer; 0: it works, looking at the keys now and then
    const char* name;  // how the program's console heading names it
    const char* text;  // a message's own text, one line; null for a screen
};
inline constexpr int16_t DOS_NOTE_MESSAGE = -1;
inline constexpr uint8_t DOS_WATCHER_MULTIPLEX = 0xC0;

// ------------------------------------------------------ program entry point

// The platform owns the host's main(); it sets up the virtual PC and calls
// this with DOS's argc/argv (argv[0] = dos_program_path()). Its return value
// becomes the exit code, as does AL of INT 21h AH=4Ch.
int dos_main(int argc, char** argv);

// What the host's command line says of the program before it starts (its
// --help and --version, and a hint when the program's folder holds none of
// its files); the program defines it, as it defines dos_main.
struct DosProgramAbout {
    const char* (*title)();  // one line: what the program is, and which build
    const char* help;        // the program's own part of the help text (its keys)
    const char* exit_codes;  // its exit codes, a line each ("  0  ...")
    bool takes_arguments;    // false: every word that is no option is refused
    // The n-th (from 0) name of a file the program reads from its own
    // folder, the CD's archives; null past the last.
    const char* (*own_file)(int n);
    // How many screens it notes (DosScreenNote), numbered from 0: what an
    // input script's blocks may name.
    int screens;
    // The characters (code page 437) that the n-th screen takes into a text
    // it edits; null for a screen that edits none. An input script's `type`
    // in that screen's block may use no other.
    const char* (*typed_text)(int screen);
    // The n-th (from 0) name of a file that another build of the program
    // reads from its CD, with `whose` set to what a user whose CD holds it
    // should hear ("the German CD: use install_de"); null past the last.
    const char* (*other_file)(int n, const char** whose);
};
extern const DosProgramAbout dos_program_about;
