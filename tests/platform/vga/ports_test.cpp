// The chip's ports: registers read back as written, indexes and ports the
// chip lacks do nothing, the attribute flip-flop and the status register.
#include <gtest/gtest.h>

#include <vector>

#include "chip.h"

using namespace vga_test;

namespace {

// Drives the emulated chip through its I/O ports and compares what comes back with what was
// written. The table of index/data port pairs lets one loop cover the sequencer, graphics and CRTC
// registers, and a snapshot of registers, palette, DAC and planes shows whether stray writes
// changed anything. The attribute and DAC tests depend on the order of port accesses, because
// those ports keep state between writes.
struct Block {
    const char* name;
    uint16_t index_port;
    int count;
};

constexpr Block INDEXED[] = {{"sequencer", 0x3C4, 5}, {"graphics", 0x3CE, 9}, {"crtc", 0x3D4, 0x19}};

// Goes through the ports, so the block's index register is left at count - 1 afterwards.
std::vector<uint8_t> registers(kt::Vga& v, const Block& b) {
    std::vector<uint8_t> out;
    for (int i = 0; i < b.count; ++i) {
        v.out(b.index_port, static_cast<uint8_t>(i));
        out.push_back(v.in(b.index_port + 1));
    }
    return out;
}

// Gives 39 port registers, 17 palette registers, 768 DAC components and 4 * 65536 plane bytes,
// always in the same order, so two snapshots compare with ==.
std::vector<uint8_t> everything(kt::Vga& v) {
    std::vector<uint8_t> all;
    for (const Block& b : INDEXED) {
        auto r = registers(v, b);
        all.insert(all.end(), r.begin(), r.end());
    }
    for (int i = 0; i <= 16; ++i) all.push_back(v.palette_register(i));
    for (int i = 0; i < 256 * 3; ++i) all.push_back(v.dac(i / 3, i % 3));
    for (int p = 0; p < 4; ++p) all.insert(all.end(), v.plane(p), v.plane(p) + 65536);
    return all;
}

}  // namespace

TEST(VgaPorts, IndexedRegistersReadBackAsWritten) {
    kt::Vga v;
    graphics(v);
    for (const Block& b : INDEXED) {
        for (int i = 0; i < b.count; ++i) {
            v.out(b.index_port, static_cast<uint8_t>(i));
            v.out(b.index_port + 1, static_cast<uint8_t>(0xA0 + i));
        }
        const auto r = registers(v, b);
        for (int i = 0; i < b.count; ++i) EXPECT_EQ(r[i], 0xA0 + i) << b.name << " register " << i;
        v.out(b.index_port, 3);
        EXPECT_EQ(v.in(b.index_port), 3) << b.name << " index reads back";
    }
}

TEST(VgaPorts, MissingIndexesAndPortsChangeNothing) {
    kt::Vga v;
    graphics(v);
    put(v, 0x0000, {1, 2, 3, 4});
    const auto before = everything(v);
    for (const Block& b : INDEXED) {
        // b.count is the first index past the block's last register, 5 for the sequencer.
        for (int index : {b.count, 0x1F, 0x80, 0xFF}) {
            v.out(b.index_port, static_cast<uint8_t>(index));
            v.out(b.index_port + 1, 0x5A);
            EXPECT_EQ(v.in(b.index_port + 1), 0) << b.name << " index " << index;
        }
    }
    // The read makes the next 3C0h write an index, whatever came before.
    v.in(0x3DA);
    v.out(0x3C0, 0x1F);  // attribute index past the last register
    v.out(0x3C0, 0x5A);
    EXPECT_EQ(v.in(0x3C1), 0);
    v.in(0x3DA);
    v.out(0x3C0, 0x20);
    // A port the chip lacks reads 0xFF, while a missing index on a real port reads 0.
    for (uint16_t port : {0x3B4, 0x3B5, 0x3BA, 0x3C3, 0x3CB, 0x3CD, 0x3D0, 0x3D6, 0x3DB, 0x0000, 0xFFFF}) {
        v.out(port, 0x5A);
        EXPECT_EQ(v.in(port), 0xFF) << "port " << std::hex << port;
    }
    EXPECT_EQ(everything(v), before);
}

TEST(VgaPorts, StatusRegisterPassesRetraceAndResetsTheAttributeFlipFlop) {
    kt::Vga v;
    graphics(v);
    EXPECT_EQ(v.in(0x3DA, 0x08), 0x08);
    EXPECT_EQ(v.in(0x3DA, 0x09), 0x09);
    EXPECT_EQ(v.in(0x3DA, 0x00), 0x00);
    // Index, data, then a stray index write: a 3DAh read makes it an index again.
    v.out(0x3C0, 0x21);
    // Data for register 1: the low five bits of 0x21 select it. The 0x22 that follows is an index
    // again, and without the 3DAh read 0x23 would land in register 2 as data.
    v.out(0x3C0, 0x07);
    v.out(0x3C0, 0x22);
    v.in(0x3DA);
    v.out(0x3C0, 0x23);
    v.out(0x3C0, 0x09);
    EXPECT_EQ(v.palette_register(1), 0x07);
    EXPECT_EQ(v.palette_register(2), 0x02) << "the stray write went to the index";
    EXPECT_EQ(v.palette_register(3), 0x09);
    EXPECT_EQ(v.in(0x3C0), 0x23);
    EXPECT_EQ(v.in(0x3C1), 0x09);
}

TEST(VgaPorts, DacLoadsAndReadsThreeComponentsPerRegister) {
    kt::Vga v;
    graphics(v);
    v.out(0x3C8, 0xFF);  // the last register, then the index wraps to 0
    // Masked to 6 bits, 0x41 becomes 0x01 and 0x7F becomes 0x3F. The third write moves the index
    // from 255 to 0, the sixth to 1.
    for (uint8_t c : {0x41, 0x02, 0x7F, 0x10, 0x20, 0x30}) v.out(0x3C9, c);
    EXPECT_EQ(v.in(0x3C8), 0x01);
    EXPECT_EQ(v.dac(255, 0), 0x01) << "components are 6 bits";
    EXPECT_EQ(v.dac(255, 1), 0x02);
    EXPECT_EQ(v.dac(255, 2), 0x3F);
    EXPECT_EQ(v.dac(0, 0), 0x10);
    EXPECT_EQ(v.dac(0, 2), 0x30);
    v.out(0x3C7, 0xFF);
    // 3C7h reads 3 after a read index was set and 0 after a write index.
    EXPECT_EQ(v.in(0x3C7), 0x03);
    uint8_t back[6];
    for (uint8_t& b : back) b = v.in(0x3C9);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{0x01, 0x02, 0x3F, 0x10, 0x20, 0x30}));
    v.out(0x3C8, 0x00);
    EXPECT_EQ(v.in(0x3C7), 0x00);
    // Two components only: the register keeps its old value.
    v.out(0x3C8, 0x05);
    v.out(0x3C9, 0x01);
    v.out(0x3C9, 0x01);
    // A new index drops the unfinished triple, so register 5 keeps its red of 0x2A.
    v.out(0x3C8, 0x06);
    EXPECT_EQ(v.dac(5, 0), 0x2A);
}
