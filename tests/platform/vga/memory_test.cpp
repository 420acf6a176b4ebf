// CPU accesses to video memory: the four write modes with set/reset, the
// rotator, the logical function, bit mask and map mask, the two read modes
// and the latches they share.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chip.h"

using namespace vga_test;

namespace {

std::string hex(const Planes& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", p[0], p[1], p[2], p[3]);
    return text;
}

struct WriteCase {
    const char* what;
    uint8_t mode;       // graphics controller 05h
    uint8_t rotate;     // 03h: count and function
    uint8_t set_reset;  // 00h
    uint8_t enable;     // 01h
    uint8_t bit_mask;   // 08h
    uint8_t map_mask;   // sequencer 02h
    uint8_t value;      // the CPU byte
    Planes expected;
};

// Every case writes over the same old bytes, read first so the latches hold them.
constexpr Planes OLD = {0x0F, 0xF0, 0x3C, 0xAA};

constexpr WriteCase WRITES[] = {
    {"mode 0 replaces", 0, 0x00, 0, 0, 0xFF, 0xF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
    {"mode 0 rotates right", 0, 0x04, 0, 0, 0xFF, 0xF, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode 0 bit mask keeps latched bits", 0, 0x00, 0, 0, 0xF0, 0xF, 0x00, {0x0F, 0x00, 0x0C, 0x0A}},
    {"mode 0 set/reset on planes 0 and 2", 0, 0x00, 0x1, 0x5, 0xFF, 0xF, 0x99, {0xFF, 0x99, 0x00, 0x99}},
    {"mode 0 AND", 0, 0x08, 0, 0, 0xFF, 0xF, 0xF0, {0x00, 0xF0, 0x30, 0xA0}},
    {"mode 0 OR", 0, 0x10, 0, 0, 0xFF, 0xF, 0x01, {0x0F, 0xF1, 0x3D, 0xAB}},
    {"mode 0 XOR", 0, 0x18, 0, 0, 0xFF, 0xF, 0xFF, {0xF0, 0x0F, 0xC3, 0x55}},
    {"mode 0 map mask planes 1 and 2", 0, 0x00, 0, 0, 0xFF, 0x6, 0x00, {0x0F, 0x00, 0x00, 0xAA}},
    {"mode 0 map mask plane 2 alone", 0, 0x00, 0, 0, 0xFF, 0x4, 0x99, {0x0F, 0xF0, 0x99, 0xAA}},
    {"mode 0 one plane through the bit mask", 0, 0x00, 0, 0, 0x0F, 0x1, 0x00, {0x00, 0xF0, 0x3C, 0xAA}},
    {"mode 0 one plane with set/reset", 0, 0x00, 0x8, 0x8, 0xFF, 0x8, 0x00, {0x0F, 0xF0, 0x3C, 0xFF}},
    {"mode 0 rotate, XOR and bit mask", 0, 0x19, 0, 0, 0x0F, 0xF, 0x02, {0x0E, 0xF1, 0x3D, 0xAB}},
    {"mode 2 colour through bit mask", 2, 0x00, 0, 0, 0xC3, 0xF, 0x0A, {0x0C, 0xF3, 0x3C, 0xEB}},
    {"mode 2 does not rotate", 2, 0x03, 0, 0, 0xFF, 0xF, 0x01, {0xFF, 0x00, 0x00, 0x00}},
    {"mode 2 AND", 2, 0x08, 0, 0, 0xFF, 0xF, 0x03, {0x0F, 0xF0, 0x00, 0x00}},
    {"mode 2 ignores set/reset", 2, 0x00, 0xF, 0xF, 0xFF, 0xF, 0x00, {0x00, 0x00, 0x00, 0x00}},
    {"mode 3 byte masks set/reset colour", 3, 0x00, 0x6, 0, 0xFF, 0xF, 0x18, {0x07, 0xF8, 0x3C, 0xA2}},
    {"mode 3 byte ANDed with bit mask", 3, 0x00, 0xF, 0, 0x0F, 0xF, 0xFF, {0x0F, 0xFF, 0x3F, 0xAF}},
    {"mode 3 rotates the byte", 3, 0x04, 0x0, 0, 0xFF, 0xF, 0x0F, {0x0F, 0x00, 0x0C, 0x0A}},
    {"mode 3 needs no enable set/reset", 3, 0x00, 0xF, 0x0, 0xFF, 0xF, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"mode 3 OR with the latches", 3, 0x10, 0x1, 0, 0xFF, 0xF, 0xF0, {0xFF, 0xF0, 0x3C, 0xAA}},
    {"mode 3 map mask plane 3", 3, 0x00, 0x0, 0, 0xFF, 0x8, 0xFF, {0x0F, 0xF0, 0x3C, 0x00}},
    {"mode 3 byte and bit mask together", 3, 0x00, 0x5, 0, 0x3C, 0xF, 0x0F, {0x0F, 0xF0, 0x3C, 0xA2}},
    {"mode 1 puts the latches back", 1, 0x18, 0xF, 0xF, 0x00, 0xF, 0x5A, OLD},
};

// The registers one write case sets before its write.
void set_registers(kt::Vga& v, const WriteCase& c) {
    gc(v, 0x00, c.set_reset);
    gc(v, 0x01, c.enable);
    gc(v, 0x03, c.rotate);
    gc(v, 0x05, c.mode);
    gc(v, 0x08, c.bit_mask);
    seq(v, 0x02, c.map_mask);
}

}  // namespace

TEST(VgaWrite, ModesCombineCpuByteRegistersAndLatches) {
    kt::Vga v;
    graphics(v);
    for (const WriteCase& c : WRITES) {
        SCOPED_TRACE(c.what);
        const uint16_t offset = 0x1234;
        put(v, offset, OLD);
        v.read_mem(offset);
        set_registers(v, c);
        v.write_mem(offset, c.value);
        EXPECT_EQ(hex(at(v, offset)), hex(c.expected));
    }
}

// A window's watch: the first write after it, whatever its mode, raises the
// flag and lands as an unwatched one would; so do the writes after it.
TEST(VgaWrite, AWatchSeesTheNextWriteAndChangesNoByte) {
    kt::Vga v;
    graphics(v);
    for (const WriteCase& c : WRITES) {
        SCOPED_TRACE(c.what);
        const uint16_t offset = 0x1234, next = 0x9876;
        put(v, offset, OLD);
        put(v, next, OLD);
        v.watch_writes();
        v.read_mem(offset);
        set_registers(v, c);
        EXPECT_FALSE(v.memory_written) << "reads and registers are no writes";
        v.write_mem(offset, c.value);
        EXPECT_TRUE(v.memory_written);
        v.write_mem(next, c.value);
        EXPECT_EQ(hex(at(v, offset)), hex(c.expected));
        EXPECT_EQ(hex(at(v, next)), hex(c.expected)) << "the write after the watched one";
    }
}

// A run lands as its bytes written one by one would, under every register
// set-up above (the short paths among them), watched or not, and across
// the end of memory.
TEST(VgaWrite, RunsLandAsTheirBytesWrittenOneByOne) {
    using Memory = std::array<std::vector<uint8_t>, 4>;
    auto memory = [](const kt::Vga& v) {
        Memory m;
        for (int p = 0; p < 4; ++p) m[p].assign(v.plane(p), v.plane(p) + 65536);
        return m;
    };
    struct Run {
        uint16_t offset;
        uint16_t count;
    };
    constexpr Run RUNS[] = {{0x1234, 40}, {0xFFF0, 40}, {0x0200, 1}};
    uint8_t bytes[40];
    for (int i = 0; i < 40; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 5);
    for (const WriteCase& c : WRITES)
        for (const Run& run : RUNS)
            for (bool fill : {false, true})
                for (bool watched : {false, true}) {
                    SCOPED_TRACE(std::string(c.what) + (fill ? ", fill" : ", copy") + (watched ? ", watched" : "") +
                                 " at " + std::to_string(run.offset));
                    kt::Vga by_run, by_byte;
                    for (kt::Vga* v : {&by_run, &by_byte}) {
                        graphics(*v);
                        for (int i = -2; i < run.count + 2; ++i)
                            put(*v, static_cast<uint16_t>(run.offset + i),
                                {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), OLD[2], OLD[3]});
                        put(*v, 0x8000, OLD);
                        v->read_mem(0x8000);
                        set_registers(*v, c);
                        if (watched) v->watch_writes();
                    }
                    if (fill)
                        by_run.fill_run(run.offset, c.value, run.count);
                    else
                        by_run.write_run(run.offset, bytes, run.count);
                    for (uint16_t i = 0; i < run.count; ++i)
                        by_byte.write_mem(static_cast<uint16_t>(run.offset + i), fill ? c.value : bytes[i]);
                    EXPECT_TRUE(memory(by_run) == memory(by_byte));
                    EXPECT_EQ(by_run.memory_written, by_byte.memory_written);
                    // The watch, once ended, stays ended for the next write.
                    by_run.write_mem(0x4000, c.value);
                    by_byte.write_mem(0x4000, c.value);
                    EXPECT_TRUE(memory(by_run) == memory(by_byte));
                }
}

TEST(VgaWrite, ModeOneCopiesTheLatchesOfTheLastRead) {
    kt::Vga v;
    graphics(v);
    put(v, 0x8000, {0x11, 0x22, 0x33, 0x44});  // a byte on page 1
    put(v, 0x0100, {0x55, 0x66, 0x77, 0x88});
    put(v, 0x0000, {0xAA, 0xBB, 0xCC, 0xDD});
    v.read_mem(0x0100);
    v.read_mem(0x8000);         // only the last read counts
    v.write_mem(0x0200, 0xEE);  // and writes do not load the latches
    gc(v, 0x05, 0x01);
    gc(v, 0x08, 0x00);  // no effect in mode 1
    gc(v, 0x03, 0x18);  // nor the function
    seq(v, 0x02, 0x05);
    v.write_mem(0x0000, 0x00);  // the CPU byte does not matter
    EXPECT_EQ(hex(at(v, 0x0000)), hex({0x11, 0xBB, 0x33, 0xDD}));
}

TEST(VgaWrite, WritesStayAtTheirOffsetAcrossTheWholeMemory) {
    kt::Vga v;
    graphics(v);
    put(v, 0xFFFF, {1, 2, 3, 4});
    EXPECT_EQ(hex(at(v, 0xFFFF)), hex({1, 2, 3, 4}));
    EXPECT_EQ(hex(at(v, 0x0000)), hex({0, 0, 0, 0}));
    EXPECT_EQ(hex(at(v, 0xFFFE)), hex({0, 0, 0, 0}));
}

TEST(VgaRead, ModeZeroReturnsTheSelectedPlane) {
    kt::Vga v;
    graphics(v);
    put(v, 0x4000, {0x01, 0x02, 0x04, 0x08});
    for (uint8_t map = 0; map < 4; ++map) {
        gc(v, 0x04, map);
        EXPECT_EQ(v.read_mem(0x4000), 1 << map) << "read map " << int(map);
    }
}

TEST(VgaRead, ModeOneComparesColoursOfTheCaredPlanes) {
    kt::Vga v;
    graphics(v);
    // Pixels left to right have colours 0 4 2 6 1 5 3 7.
    put(v, 0x0050, {0x0F, 0x33, 0x55, 0x00});
    struct Case {
        uint8_t compare, care, expected;
    };
    constexpr Case cases[] = {
        {4, 0xF, 0x40},
        {7, 0xF, 0x01},
        {8, 0xF, 0x00},
        {8, 0x7, 0x80},
        {1, 0x1, 0x0F},
        {9, 0x0, 0xFF},
        {6, 0x6, 0x11},
    };
    gc(v, 0x05, 0x08);
    for (const Case& c : cases) {
        gc(v, 0x02, c.compare);
        gc(v, 0x07, c.care);
        EXPECT_EQ(v.read_mem(0x0050), c.expected)
            << "compare " << int(c.compare) << " care " << int(c.care);
    }
}

TEST(VgaRead, ModeOneStillLoadsAllFourLatches) {
    kt::Vga v;
    graphics(v);
    put(v, 0x0010, {0x12, 0x34, 0x56, 0x78});
    gc(v, 0x05, 0x08);
    gc(v, 0x02, 0x0F);
    v.read_mem(0x0010);
    gc(v, 0x05, 0x01);
    v.write_mem(0x0020, 0);
    EXPECT_EQ(hex(at(v, 0x0020)), hex({0x12, 0x34, 0x56, 0x78}));
}
