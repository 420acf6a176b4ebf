// The machine's clock, interrupt delivery, waits, keyboard and mouse, seen
// through the services of pc.h.
#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/headless/headless_backend.h"
#include "platform/host/host_signals.h"
#include "platform/pc.h"
#include "test_support.h"

using namespace kt_test;

namespace {

// What the handlers saw.
int timer_calls = 0, timer_depth = 0, max_depth = 0, ctrl_c_calls = 0, break_calls = 0;
void counting_timer(IntFrame&) {
    ++timer_calls;
    ++timer_depth;
    max_depth = std::max(max_depth, timer_depth);
    Regs r;
    r.ax = 3;
    int86(0x33, r);  // a safe point inside the handler: must not re-enter
    --timer_depth;
}
void count_ctrl_c(IntFrame&) { ++ctrl_c_calls; }
void count_break(IntFrame&) { ++break_calls; }

void reset_counts() { timer_calls = timer_depth = max_depth = ctrl_c_calls = break_calls = 0; }

Regs call(uint8_t intno, uint16_t ax, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.dx = dx;
    int86(intno, r);
    return r;
}

bool key_waiting() { return !(call(0x16, 0x1100).flags & FLAG_ZERO); }

// flip_page's wait: while the retrace bit is set, then until it is set.
void wait_retrace() {
    while (inp(0x3DA) & 8) {
    }
    while (!(inp(0x3DA) & 8)) {
    }
}

class Clock : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        reset_counts();
        dos_setvect(0x08, counting_timer);
        dos_setvect(0x23, count_ctrl_c);
        dos_setvect(0x1B, count_break);
    }
};

TEST_F(Clock, TicksArriveOnlyAtSafePoints) {
    backend->clock = 3 * kt::PIT_PER_TICK + 5;
    pokeb(0xA000, 0, 1);
    peekb(0xA000, 0);
    outp(0x3C4, 2);
    inp(0x3C5);
    outpw(0x3CE, 0x0005);
    call(0x10, 0x0010);
    EXPECT_EQ(timer_calls, 0);
    call(0x21, 0x1900);  // a DOS call is a safe point
    EXPECT_EQ(timer_calls, 3);
    EXPECT_EQ(max_depth, 1);  // the handler's own mouse call delivered nothing

    struct SafePoint {
        const char* name;
        void (*run)();
    } points[] = {
        {"INT 16h", [] { call(0x16, 0x1100); }},
        {"INT 33h", [] { call(0x33, 0x0003); }},
        {"dos_open", [] {
             dos_handle h;
             dos_open("C:\\NONE", DOS_OPEN_READ, &h);
         }},
        {"dos_getcwd", [] {
             char buf[64];
             dos_getcwd(0, buf);
         }},
        {"3DAh", [] { inp(0x3DA); }},
    };
    for (const SafePoint& p : points) {
        SCOPED_TRACE(p.name);
        int before = timer_calls;
        backend->clock += kt::PIT_PER_TICK;
        p.run();
        EXPECT_GE(timer_calls, before + 1);
    }
}

// A handler that polls the keyboard and waits for the retrace.
uint64_t clock_in_handler = 0;
kt_test::FakeBackend* handler_backend = nullptr;
void waiting_timer(IntFrame&) {
    uint64_t before = handler_backend->clock;
    call(0x16, 0x1100);
    inp(0x3DA);
    inp(0x3DA);
    inp(0x3DA);
    clock_in_handler += handler_backend->clock - before;
}

TEST_F(Clock, HandlersNeverWait) {
    handler_backend = backend;
    clock_in_handler = 0;
    dos_setvect(0x08, waiting_timer);
    for (int i = 0; i < 5; ++i) call(0x16, 0x1100);  // idle polls: one tick each
    EXPECT_EQ(clock_in_handler, 0u);
    EXPECT_EQ(backend->clock, 5 * kt::PIT_PER_TICK);
}

TEST_F(Clock, TicksDeriveFromTheClock) {
    backend->clock = 1000 * kt::PIT_PER_TICK;  // a long stall loses ticks
    call(0x21, 0x1900);
    EXPECT_LE(timer_calls, 19);
    reset_counts();
    backend->clock += kt::PIT_PER_TICK - 1;
    call(0x21, 0x1900);
    EXPECT_EQ(timer_calls, 0);
    backend->clock += 1;
    call(0x21, 0x1900);
    EXPECT_EQ(timer_calls, 1);
}

TEST_F(Clock, AnIdleLoopAdvancesOneTickPerPoll) {
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(key_waiting());
        EXPECT_EQ(timer_calls, i);
        EXPECT_EQ(backend->clock, i * kt::PIT_PER_TICK);
    }
}

TEST_F(Clock, EveryFlipWaitsOneRetrace) {
    wait_retrace();
    uint64_t start = backend->clock;
    EXPECT_EQ(start % kt::PIT_PER_RETRACE, 0u);  // at the start of a retrace
    for (int i = 1; i <= 5; ++i) {
        wait_retrace();
        EXPECT_EQ(backend->clock, start + i * kt::PIT_PER_RETRACE);
    }
    EXPECT_GE(backend->retraces, 6);

    // After display-paced work the next poll does not wait; the one after does.
    uint64_t before = backend->clock;
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(backend->clock, before);
    EXPECT_FALSE(key_waiting());
    EXPECT_GT(backend->clock, before);
}

// A real clock whose sleeps wake early (they move time by only a little).
class CoarseClock : public kt_test::FakeBackend {
public:
    bool virtual_clock() const override { return false; }
    void wait_until(kt::MachineInput&, uint64_t) override {
        ++waits;
        clock += 100;
    }
};

TEST_F(MachineFixture, RetraceWaitOnARealClockSleepsOncePerEdge) {
    auto b = std::make_unique<CoarseClock>();
    CoarseClock* coarse = b.get();
    kt::install_machine(std::make_unique<kt::Machine>(two_drive_config(dir), std::move(b)));
    for (int i = 0; i < 10; ++i) wait_retrace();  // ends although the sleeps reach no edge
    EXPECT_LE(coarse->waits, 2 * 10 + 2);
    EXPECT_GE(coarse->retraces, 10);
}

TEST_F(Clock, ReadsBetweenOtherAccessesDoNotWait) {
    // Resetting the attribute flip-flop reads 3DAh between port writes.
    uint64_t before = backend->clock;
    for (int i = 0; i < 16; ++i) {
        inp(0x3DA);
        outp(0x3C0, static_cast<uint8_t>(i));
        outp(0x3C0, static_cast<uint8_t>(i));
    }
    EXPECT_EQ(backend->clock, before);
}

TEST_F(Clock, BreakKeysReachTheirVectorsAtTheNextSafePoint) {
    kt::Machine& m = kt::machine();
    m.ctrl_c();
    m.ctrl_break();
    peekb(0xA000, 0);
    inp(0x3C5);
    EXPECT_EQ(ctrl_c_calls + break_calls, 0);
    call(0x33, 3);
    EXPECT_EQ(ctrl_c_calls, 1);
    EXPECT_EQ(break_calls, 1);
    EXPECT_TRUE(m.key_buffer_empty());  // Ctrl-C is no key
    call(0x21, 0x1900);
    EXPECT_EQ(ctrl_c_calls, 1);  // delivered once
    m.push_key(0x2E03);          // a back end passing Ctrl-C as a key word
    EXPECT_TRUE(m.key_buffer_empty());
    call(0x21, 0x1900);
    EXPECT_EQ(ctrl_c_calls, 2);
}

// The host's requests wait for the program's next wait, for input (INT 16h)
// or for the display (3DAh): file calls in between run as one.
TEST_F(Clock, HostRequestsAreTakenOnlyWhereTheProgramWaits) {
    struct Case {
        int request;
        const char* wait;
        int exit_code;  // -1: the program goes on
        int ctrl_cs;
    } cases[] = {
        {kt::HOST_END, "key check", 10, 0},
        {kt::HOST_END, "display", 10, 0},
        {kt::HOST_BREAK, "key check", -1, 1},
        {kt::HOST_BREAK, "display", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        reset_counts();
        kt::host_requests.fetch_or(c.request);
        dos_handle h = -1;
        ASSERT_EQ(dos_create("C:\\QUIBBET.$~$", 0, &h), 0);  // the drive survey's probe
        ASSERT_EQ(dos_close(h), 0);
        ASSERT_EQ(dos_delete("C:\\QUIBBET.$~$"), 0);
        call(0x21, 0x1900);
        call(0x33, 3);
        EXPECT_EQ(ctrl_c_calls, 0);
        try {
            if (std::string(c.wait) == "display")
                inp(0x3DA);
            else
                call(0x16, 0x1100);
            EXPECT_EQ(c.exit_code, -1) << "did not terminate";
        } catch (const Exited& e) {
            EXPECT_EQ(e.code, c.exit_code);
        }
        EXPECT_EQ(ctrl_c_calls, c.ctrl_cs);
        EXPECT_EQ(kt::host_requests.load(), 0);
    }
    EXPECT_FALSE(fs::exists(dir / "c/QUIBBET.$~$"));
}

// The host's own handlers only record a request, which the machine takes
// at the program's next wait: a terminal's Ctrl-C (on Windows the
// console's) as DOS's Ctrl-C; SIGTERM as an end; SIGPIPE not at all.
TEST_F(Clock, TheHostsHandlersOnlyRecordRequests) {
#ifdef _WIN32
    FreeConsole();
    if (!AllocConsole()) GTEST_SKIP() << "no console to send Ctrl-C to";
    kt::watch_host_requests();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 300 && kt::host_requests.load() == 0; ++i) Sleep(10);
    FreeConsole();
    EXPECT_EQ(kt::host_requests.load(), kt::HOST_BREAK);
#else
    kt::watch_host_requests();
    std::raise(SIGPIPE);  // ignored: the run goes on
    std::raise(SIGTERM);
    EXPECT_EQ(kt::host_requests.exchange(0), kt::HOST_END);
    std::raise(SIGINT);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    EXPECT_EQ(kt::host_requests.load(), kt::HOST_BREAK);
#endif
    dos_handle h = -1;
    ASSERT_EQ(dos_create("C:\\X.TXT", 0, &h), 0);
    ASSERT_EQ(dos_close(h), 0);
    EXPECT_EQ(ctrl_c_calls, 0);
    call(0x16, 0x1100);
    EXPECT_EQ(ctrl_c_calls, 1);
}

TEST_F(MachineFixture, DefaultBreakHandlersEndTheProgram) {
    kt::Machine& m = kt::machine();
    m.ctrl_break();  // DOS turns Ctrl-Break into Ctrl-C, whose default terminates
    try {
        call(0x21, 0x1900);
        FAIL() << "did not terminate";
    } catch (const Exited& e) {
        EXPECT_EQ(e.code, 0);
    }
    IntFrame f;
    f.r.ax = 0x0300;
    dos_getvect(0x24)(f);
    EXPECT_EQ(f.r.ax & 0xFF, 3);  // critical errors: Fail
}

TEST_F(MachineFixture, TerminateWritesTheReport) {
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    fs::create_directories(dir / "c/KESTRANE");
    c.drives.chdir("C:\\KESTRANE");
    make(std::move(c));
    try {
        call(0x21, 0x4C0A);
        FAIL() << "did not terminate";
    } catch (const Exited& e) {
        EXPECT_EQ(e.code, 10);
    }
    EXPECT_EQ(read_file(dir / "report.txt"), "exit=10\ncwd=C:\\KESTRANE\n");
}

// A file made through DOS, as a program makes one.
void put(const char* path, const char* text) {
    dos_handle h = 0;
    uint16_t done = 0;
    ASSERT_EQ(dos_create(path, DOS_ATTR_NORMAL, &h), 0) << path;
    dos_write(h, text, static_cast<uint16_t>(std::strlen(text)), &done);
    dos_close(h);
}

class ReportAtExit : public MachineFixture {
protected:
    // Ends the program with code 0; what its report then holds.
    std::string report_at_exit() {
        try {
            call(0x21, 0x4C00);
        } catch (const Exited&) {
        }
        return read_file(dir / "report.txt");
    }
};

TEST_F(ReportAtExit, TheReportListsWhatTheRunCreatedAndOverwrote) {
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    write_file(dir / "c/old.txt", "old text");
    write_file(dir / "c/keep.txt", "kept");
    write_file(dir / "c/read.txt", "read");
    write_file(dir / "c/INSTALL.DAT", "settings");
    make(std::move(c));
    dos_handle h = 0;
    ASSERT_EQ(dos_mkdir("C:\\NEW"), 0);
    ASSERT_EQ(dos_mkdir("C:\\NEW\\SUB"), 0);
    put("C:\\NEW\\A.TMP", "12345");
    ASSERT_EQ(dos_rename("C:\\NEW\\A.TMP", "C:\\NEW\\B.TXT"), 0);  // listed under its last name
    put("C:\\PROBE.$$$", "x");                                     // made and deleted again
    ASSERT_EQ(dos_delete("C:\\PROBE.$$$"), 0);
    put("old.txt", "new");  // overwritten, found whatever its case
    ASSERT_EQ(dos_open("C:\\KEEP.TXT", DOS_OPEN_WRITE, &h), 0);
    dos_close(h);
    ASSERT_EQ(dos_open("C:\\READ.TXT", DOS_OPEN_READ, &h), 0);
    dos_close(h);
    // A file put in place by renames, as install.dat is rewritten.
    put("C:\\INSTALL.$$$", "new settings");
    ASSERT_EQ(dos_rename("C:\\INSTALL.DAT", "C:\\INSTALL.BAK"), 0);
    ASSERT_EQ(dos_rename("C:\\INSTALL.$$$", "C:\\INSTALL.DAT"), 0);
    EXPECT_NE(dos_create("D:\\CD.TXT", DOS_ATTR_NORMAL, &h), 0);  // refused: nothing made
    EXPECT_EQ(report_list(report_at_exit()),
              "exit=0\ncwd=C:\\\n"
              "created=C:\\INSTALL.BAK 8\n"
              "overwritten=C:\\INSTALL.DAT 12\n"
              "overwritten=C:\\KEEP.TXT 4\n"
              "created=C:\\NEW\\\n"
              "created=C:\\NEW\\B.TXT 5\n"
              "created=C:\\NEW\\SUB\\\n"
              "overwritten=C:\\OLD.TXT 3\n");
}

// The report looks at every name as the drives are at the end, folder by
// folder, though path order mixes the names of a folder with its
// subfolders' (C:\\AB, C:\\A\\X.TXT, C:\\A_).
TEST_F(ReportAtExit, TheReportShowsTheDrivesAsTheyAreAtTheEnd) {
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    make(std::move(c));
    for (const char* folder : {"C:\\A", "C:\\GONE", "C:\\MOVED"}) ASSERT_EQ(dos_mkdir(folder), 0) << folder;
    put("C:\\A.TXT", "1");
    put("C:\\AB", "22");
    put("C:\\A\\X.TXT", "333");
    put("C:\\A_", "4444");
    put("C:\\GONE\\Y.TXT", "5");
    put("C:\\MOVED\\Z.TXT", "6");
    put("C:\\MOVED\\W.TXT", "7");
    // Changes from outside after the run made the names.
    fs::rename(dir / "c/A", dir / "c/a");
    write_file(dir / "c/a/X.TXT", "grown to 12");
    fs::remove(dir / "c/AB");
    fs::remove_all(dir / "c/GONE");
    fs::rename(dir / "c/MOVED", dir / "c/ELSEWHERE");
    fs::create_directories(dir / "c/MOVED");
    write_file(dir / "c/MOVED/Z.TXT", "another file");
    EXPECT_EQ(report_list(report_at_exit()),
              "exit=0\ncwd=C:\\\n"
              "created=C:\\A\\\n"
              "created=C:\\A.TXT 1\n"
              "created=C:\\A\\X.TXT 11\n"
              "created=C:\\A_ 4\n"
              "created=C:\\MOVED\\\n"
              "created=C:\\MOVED\\Z.TXT 12\n");
}

// After its list the report names the host folder of each drive the list
// names, and the CRC-32 of each file it lists (zip's: 00000000 for an empty
// file), so that an uninstall can tell what is still as the run left it.
TEST_F(ReportAtExit, AfterTheListTheDrivesFoldersAndTheFilesCrcs) {
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    fs::create_directories(dir / "e");
    c.drives.map(4, dir / "e", false);
    write_file(dir / "c/OLD.TXT", "old text");
    write_file(dir / "e/UNTOUCHED.TXT", "x");
    make(std::move(c));
    ASSERT_EQ(dos_mkdir("C:\\NEW"), 0);
    put("C:\\NEW\\B.TXT", "12345");
    put("C:\\EMPTY.TXT", "");
    put("C:\\OLD.TXT", "new");
    put("E:\\X.TXT", "data");
    const std::string c_root = kt::machine().drives().drive(2)->root, e_root = kt::machine().drives().drive(4)->root;
    EXPECT_EQ(report_at_exit(),
              "exit=0\ncwd=C:\\\n"
              "created=C:\\EMPTY.TXT 0\n"
              "created=C:\\NEW\\\n"
              "created=C:\\NEW\\B.TXT 5\n"
              "overwritten=C:\\OLD.TXT 3\n"
              "created=E:\\X.TXT 4\n"
              "drive=C: " +
                  c_root + "\ndrive=E: " + e_root +
                  "\n"
                  "crc=C:\\EMPTY.TXT 00000000\n"
                  "crc=C:\\NEW\\B.TXT CBF53A1C\n"
                  "crc=C:\\OLD.TXT 6BE34445\n"
                  "crc=E:\\X.TXT ADF3F363\n");
}

// Each file's CRC is that of what is on the drive at the end, whether the
// run wrote it in order from its start or wrote over, cut, read, reopened,
// renamed or left it open, or something else rewrote, replaced or moved
// another file over it after.
TEST_F(ReportAtExit, EachCrcIsThatOfTheFileAsItEnds) {
    struct Case {
        const char* path;
        std::function<void(dos_handle)> after_abcdef;  // with the handle that created the file
        std::string ends;
    };
    auto write = [](dos_handle h, const char* text) {
        uint16_t done = 0;
        ASSERT_EQ(dos_write(h, text, static_cast<uint16_t>(std::strlen(text)), &done), 0);
    };
    auto seek = [](dos_handle h, int32_t to) { ASSERT_EQ(kt::machine().files().seek(h, to, 0, nullptr), 0); };
    const Case cases[] = {
        {"C:\\INORDER.TXT", [&](dos_handle h) { write(h, "gh"); }, "abcdefgh"},
        {"C:\\OVER.TXT", [&](dos_handle h) {
             seek(h, 2);
             write(h, "XY");
         },
         "abXYef"},
        {"C:\\BACKANDON.TXT", [&](dos_handle h) {
             seek(h, 0);
             seek(h, 6);
             write(h, "g");
         },
         "abcdefg"},
        {"C:\\CUT.TXT", [&](dos_handle h) {
             seek(h, 3);
             write(h, "");
         },
         "abc"},
        {"C:\\READ.TXT", [&](dos_handle h) {
             char two[2];
             uint16_t done = 0;
             seek(h, 0);
             ASSERT_EQ(dos_read(h, two, 2, &done), 0);
             write(h, "Q");
         },
         "abQdef"},
        {"C:\\REOPEN.TXT", [&](dos_handle h) {
             dos_close(h);
             ASSERT_EQ(dos_open("C:\\REOPEN.TXT", DOS_OPEN_WRITE, &h), 0);
             write(h, "zz");
         },
         "zzcdef"},
        {"C:\\RENAMED.TXT", [&](dos_handle h) {
             dos_close(h);
             ASSERT_EQ(dos_rename("C:\\RENAMED.TXT", "C:\\RENAMED.NEW"), 0);
             ASSERT_EQ(dos_create("C:\\RENAMED.TXT", DOS_ATTR_NORMAL, &h), 0);
             write(h, "second");
         },
         "second"},
        {"C:\\OUTSIDE.TXT", [&](dos_handle h) {
             dos_close(h);
             write_file(dir / "c/OUTSIDE.TXT", "rewritten");
         },
         "rewritten"},
        {"C:\\MOVEDOVER.TXT", [&](dos_handle h) {
             dos_close(h);
             write_file(dir / "c/other.txt", "moved over");
             fs::rename(dir / "c/other.txt", dir / "c/MOVEDOVER.TXT");
         },
         "moved over"},
        {"C:\\REMADE.TXT", [&](dos_handle h) {
             dos_close(h);
             fs::remove(dir / "c/REMADE.TXT");
             write_file(dir / "c/REMADE.TXT", "made again");
         },
         "made again"},
        // As many bytes written as the file holds, but not in order.
        {"C:\\GAP.TXT", [&](dos_handle h) {
             seek(h, 9);
             write(h, "x");
             seek(h, 6);
             write(h, "yyy");
         },
         "abcdefyyyx"},
        {"C:\\LEFTOPEN.TXT", [&](dos_handle h) { write(h, "!"); }, "abcdef!"},
    };
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    make(std::move(c));
    std::string crcs;
    for (const Case& k : cases) {
        dos_handle h = 0;
        ASSERT_EQ(dos_create(k.path, DOS_ATTR_NORMAL, &h), 0) << k.path;
        write(h, "abcdef");
        k.after_abcdef(h);
        if (std::strcmp(k.path, "C:\\LEFTOPEN.TXT") != 0) dos_close(h);
    }
    std::map<std::string, std::string> expected = {{"C:\\RENAMED.NEW", "abcdef"}};
    for (const Case& k : cases) expected[k.path] = k.ends;
    for (const auto& [path, text] : expected) {
        char hex[9];
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc));
        crcs += "crc=" + path + " " + hex + "\n";
    }
    std::string report = report_at_exit();
    EXPECT_EQ(report.substr(report.find("crc=")), crcs);
}

TEST_F(MachineFixture, KeyboardBufferHoldsFifteenKeys) {
    kt::Machine& m = kt::machine();
    for (uint16_t k = 1; k <= 20; ++k) m.push_key(k);
    EXPECT_EQ(call(0x16, 0x1100).ax, 1);  // 11h peeks
    for (uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(call(0x16, 0x1000).ax, k);
    EXPECT_TRUE(m.key_buffer_empty());
}

// The screen watcher answers its installation check and keeps the program's
// last note: a message box is noted over the screen it covers, and what the
// program prints is no note at all.
TEST_F(MachineFixture, TheScreenWatcherKeepsTheProgramsLastNote) {
    kt::Machine& m = kt::machine();
    EXPECT_EQ(call(0x2F, 0xC000).ax, 0xC0FF);
    EXPECT_EQ(call(0x2F, 0xC100).ax, 0xC100);  // another multiplex number: nobody there
    EXPECT_EQ(m.screen_note().heading(), "the program's first screen");
    uint16_t done = 0;
    dos_write(1, "== Screen 3: installation ==\r\n", 31, &done);
    EXPECT_EQ(m.screen_note().screen, -1);
    auto note = [](DosScreenNote n) {
        Regs r;
        r.ax = 0xC001;
        int86x(0x2F, r, &n);
    };
    note({2, 1, "install size", nullptr});
    EXPECT_EQ(m.screen_note().heading(), "Screen 2: install size");
    EXPECT_TRUE(m.screen_note().waits);
    note({DOS_NOTE_MESSAGE, 1, "Message", "Installation aborted"});
    EXPECT_EQ(m.screen_note().heading(), "Message");
    EXPECT_EQ(m.screen_note().screen, 2);
    EXPECT_EQ(m.screen_note().text, "Installation aborted");
    note({3, 0, "installation", nullptr});
    EXPECT_FALSE(m.screen_note().message);
    EXPECT_FALSE(m.screen_note().waits);
    EXPECT_EQ(m.screen_note().text, "");
}

// One event turn: every key waiting, read until the check comes back empty.
std::vector<uint16_t> event_turn_keys() {
    std::vector<uint16_t> keys;
    while (key_waiting()) keys.push_back(call(0x16, 0x1000).ax);
    return keys;
}

TEST_F(MachineFixture, TypedKeysAnswerOneEventTurnEach) {
    kt::Machine& m = kt::machine();
    // Typed faster than the program's turns, more than the BIOS buffer
    // holds: each turn takes one, in order, and none is lost.
    for (uint16_t k = 1; k <= 20; ++k) m.type_key(k);
    for (uint16_t k = 1; k <= 20; ++k) EXPECT_EQ(event_turn_keys(), std::vector<uint16_t>{k}) << "turn " << k;
    EXPECT_TRUE(event_turn_keys().empty());

    // A key typed while a turn reads its key waits for the next turn.
    m.type_key(0x1E61);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(call(0x16, 0x1000).ax, 0x1E61);
    m.type_key(0x3062);
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(event_turn_keys(), std::vector<uint16_t>{0x3062});

    // A blocking read takes the next typed key at once; Ctrl-C is no key.
    dos_setvect(0x23, [](IntFrame&) {});
    m.type_key(0x2E63);
    m.type_key(0x2E03);
    m.type_key(0x2064);
    EXPECT_EQ(call(0x16, 0x1000).ax, 0x2E63);
    EXPECT_EQ(call(0x16, 0x1000).ax, 0x2064);
    EXPECT_TRUE(m.key_buffer_empty());
}

TEST_F(MachineFixture, ClicksBetweenTwoSamplesAreSeenPressedThenReleased) {
    kt::Machine& m = kt::machine();
    struct Case {
        const char* what;
        std::vector<uint16_t> host;   // button states between two reads
        std::vector<uint16_t> reads;  // what function 03h reports, read after read
    };
    const Case cases[] = {
        {"a quick click", {1, 0}, {1, 0, 0}},
        {"a double click", {1, 0, 1, 0}, {1, 0, 1, 0, 0}},
        {"held", {1}, {1, 1}},
        {"right then both", {2, 3, 0}, {2, 3, 0, 0}},
        {"moves only", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        int x = 100;
        for (uint16_t b : c.host) m.mouse_state(++x, 50, b);
        std::vector<uint16_t> reads;
        for (size_t i = 0; i < c.reads.size(); ++i) reads.push_back(call(0x33, 3).bx);
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_EQ(call(0x33, 3).cx, x) << c.what;  // the position is always the latest
        m.mouse_state(x, 50, 0);
        call(0x33, 3);
    }
}

TEST_F(MachineFixture, BlockingReadWaitsForScriptedKey) {
    std::vector<kt::ScriptStep> steps(1);
    steps[0].kind = kt::ScriptStep::Key;
    steps[0].word = 0x1E61;
    steps[0].delay = 5;
    steps[0].timed = true;
    auto b = std::make_unique<kt::HeadlessBackend>(std::move(steps));
    kt::HeadlessBackend* hb = b.get();
    kt::install_machine(std::make_unique<kt::Machine>(two_drive_config(dir), std::move(b)));
    EXPECT_EQ(call(0x16, 0x1000).ax, 0x1E61);
    EXPECT_EQ(hb->now(), 5 * kt::PIT_PER_TICK);
}

TEST_F(MachineFixture, MouseDriverClampsToItsLimits) {
    kt::Machine& m = kt::machine();
    Regs r = call(0x33, 0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    r = call(0x33, 3);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 175);
    Regs lim;
    lim.ax = 7, lim.cx = 100, lim.dx = 50;  // min and max in either order
    int86(0x33, lim);
    lim = Regs{};
    lim.ax = 8, lim.cx = 10, lim.dx = 20;
    int86(0x33, lim);
    r = call(0x33, 3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 20);
    m.mouse_state(639, 0, 1);
    r = call(0x33, 3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 10);
    EXPECT_EQ(r.bx, 1);
    Regs pos;
    pos.ax = 4, pos.cx = 60, pos.dx = 15;
    int86(0x33, pos);
    m.mouse_state(639, 0, 0);  // buttons only: the position set by 04h stays
    r = call(0x33, 3);
    EXPECT_EQ(r.cx, 60);
    EXPECT_EQ(r.dx, 15);
    EXPECT_EQ(r.bx, 0);
}

TEST_F(MachineFixture, NoMouseAnswersOnlyReset) {
    kt::MachineConfig c = two_drive_config(dir);
    c.mouse = false;
    make(std::move(c));
    EXPECT_EQ(call(0x33, 0).ax, 0);
    Regs r;
    r.ax = 3;
    r.bx = 0x1234;
    int86(0x33, r);
    EXPECT_EQ(r.bx, 0x1234);
}

TEST_F(MachineFixture, DosAnswersDrivesAndVersion) {
    EXPECT_EQ(call(0x21, 0x1900).ax & 0xFF, 2);
    Regs r = call(0x21, 0x0E00, 3);
    EXPECT_GE(r.ax & 0xFF, 5);
    EXPECT_EQ(call(0x21, 0x1900).ax & 0xFF, 3);
    call(0x21, 0x0E00, 9);  // unmapped: stays on D:
    EXPECT_EQ(call(0x21, 0x1900).ax & 0xFF, 3);
    r = call(0x21, 0x3000);
    EXPECT_EQ(r.ax, 0x1606);  // 6.22
    r = call(0x21, 0x3600, 1);
    EXPECT_EQ(r.ax, 0xFFFF);    // A:
    r = call(0x21, 0x3600, 4);  // D:
    EXPECT_NE(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 0);  // the CD-ROM has nothing free
    EXPECT_STREQ(dos_program_path(), "D:\\INSTALL.EXE");
}

TEST_F(MachineFixture, ExtendedCountryInformation) {
    kt::MachineConfig c = two_drive_config(dir);
    c.country = 49;
    make(std::move(c));
    uint8_t buf[64];
    Regs r;
    r.ax = 0x6501, r.bx = 0xFFFF, r.dx = 0xFFFF, r.cx = 5;
    std::memset(buf, 0xEE, sizeof buf);
    int86x(0x21, r, buf);
    EXPECT_FALSE(r.flags & FLAG_CARRY);
    EXPECT_EQ(r.cx, 5);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3] | buf[4] << 8, 49);
    EXPECT_EQ(buf[5], 0xEE);  // nothing beyond CX

    r = Regs{};
    r.ax = 0x6501, r.bx = 0xFFFF, r.dx = 0xFFFF, r.cx = 64;
    int86x(0x21, r, buf);
    EXPECT_EQ(r.cx, 41);
    EXPECT_EQ(buf[1] | buf[2] << 8, 38);
    EXPECT_EQ(buf[5] | buf[6] << 8, 437);

    struct Bad {
        uint16_t bx, dx, cx;
    } bad[] = {{0xFFFF, 33, 5}, {850, 0xFFFF, 5}, {0xFFFF, 0xFFFF, 4}};
    for (const Bad& b : bad) {
        r = Regs{};
        r.ax = 0x6501, r.bx = b.bx, r.dx = b.dx, r.cx = b.cx;
        int86x(0x21, r, buf);
        EXPECT_TRUE(r.flags & FLAG_CARRY) << b.bx << " " << b.dx << " " << b.cx;
    }
}

TEST_F(MachineFixture, VideoMemoryIsOnlyAtSegmentA000) {
    pokeb(0xB800, 0, 0x12);
    EXPECT_EQ(peekb(0xB800, 0), 0xFF);
    EXPECT_EQ(peekb(0x0040, 0x6C), 0xFF);
    EXPECT_EQ(inp(0x60), 0xFF);
}

// A run's offsets wrap within its segment, and only the bytes that fall in
// video memory land, as with pokeb a byte at a time.
TEST_F(MachineFixture, FarRunsReachVideoMemoryAsTheirPokesWould) {
    struct Run {
        uint16_t segment, offset;
    };
    constexpr Run RUNS[] = {{0xA000, 0xFFFE}, {0xA800, 0x7FFE}, {0xA800, 0xFFFE}, {0x9FFF, 0x000E}, {0xB800, 0}};
    const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    auto cleared = [] {
        for (uint32_t i = 0; i < 65536; ++i) pokeb(0xA000, static_cast<uint16_t>(i), 0);
    };
    auto video = [] {
        std::vector<uint8_t> m(65536);
        for (uint32_t i = 0; i < 65536; ++i) m[i] = peekb(0xA000, static_cast<uint16_t>(i));
        return m;
    };
    call(0x10, 0x0010);
    for (const Run& run : RUNS)
        for (bool fill : {false, true}) {
            SCOPED_TRACE(std::to_string(run.segment) + ":" + std::to_string(run.offset) + (fill ? " fill" : " copy"));
            cleared();
            for (uint16_t i = 0; i < 4; ++i)
                pokeb(run.segment, static_cast<uint16_t>(run.offset + i), fill ? 0x5A : bytes[i]);
            const std::vector<uint8_t> by_pokes = video();
            cleared();
            if (fill)
                far_memset(run.segment, run.offset, 0x5A, 4);
            else
                far_memcpy(run.segment, run.offset, bytes, 4);
            const std::vector<uint8_t> by_run = video();
            EXPECT_TRUE(by_run == by_pokes);
        }
}

}  // namespace
