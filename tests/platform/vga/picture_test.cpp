// What the monitor shows: the page at the CRTC start address in the
// attribute palette's and the DAC's colours, and when that picture changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chip.h"

using namespace vga_test;

namespace {

using Picture = std::vector<uint8_t>;

// The shown picture; every picture a test looks at is also checked in the
// indexed form a window presents (indexes through the 16 colours).
Picture shown(const kt::Vga& v) {
    Picture rgb(640 * 350 * 3);
    v.shown_rgb(rgb.data());
    Picture indexes(640 * 350, 0xFF);
    uint8_t colours[16][3];
    v.shown_indexes(indexes.data());
    v.shown_colours(colours);
    size_t differing = 0;
    for (size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i] > 15 || std::memcmp(colours[indexes[i] & 15], &rgb[i * 3], 3) != 0) ++differing;
    EXPECT_EQ(differing, 0u) << "pixels whose index and colour table disagree with the RGB picture";
    return rgb;
}

std::array<uint8_t, 3> rgb_at(const Picture& p, int x, int y) {
    const uint8_t* q = &p[(y * 640 + x) * 3];
    return {q[0], q[1], q[2]};
}

// Colour `colour` at pixel (x, y) of the page at `page`, through write mode 2.
void dot(kt::Vga& v, uint16_t page, int x, int y, uint8_t colour) {
    const uint16_t offset = static_cast<uint16_t>(page + y * 80 + x / 8);
    plain(v);
    gc(v, 0x05, 0x02);
    gc(v, 0x08, static_cast<uint8_t>(0x80 >> (x % 8)));
    v.read_mem(offset);
    v.write_mem(offset, colour);
    plain(v);
}

constexpr uint8_t IDENTITY[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

}  // namespace

TEST(VgaPicture, ShowsThePageAtTheStartAddressInDacColours) {
    kt::Vga v;
    graphics(v);
    v.set_palette_registers(IDENTITY);
    const uint8_t dac[] = {0, 0, 0, 63, 0, 0, 0, 32, 0, 1, 2, 3};
    v.set_dac_block(0, 4, dac);
    dot(v, 0x0000, 0, 0, 1);
    dot(v, 0x0000, 639, 349, 2);
    dot(v, 0x8000, 9, 1, 3);
    struct Case {
        uint16_t start;
        int x, y;
        std::array<uint8_t, 3> rgb;
    };
    const Case cases[] = {
        {0x0000, 0, 0, {255, 0, 0}}, {0x0000, 639, 349, {0, 130, 0}}, {0x0000, 1, 0, {0, 0, 0}}, {0x0000, 9, 1, {0, 0, 0}}, {0x8000, 9, 1, {4, 8, 12}}, {0x8000, 0, 0, {0, 0, 0}}, {0x0050, 639, 348, {0, 130, 0}},  // a start of one row moves the picture up
    };
    for (const Case& c : cases) {
        crtc(v, 0x0C, static_cast<uint8_t>(c.start >> 8));
        crtc(v, 0x0D, static_cast<uint8_t>(c.start));
        EXPECT_EQ(v.start_address(), c.start);
        EXPECT_EQ(rgb_at(shown(v), c.x, c.y), c.rgb) << "start " << c.start << " at " << c.x << "," << c.y;
    }
}

TEST(VgaPicture, EveryColourAtEveryBitOfAByte) {
    kt::Vga v;
    graphics(v);
    v.set_palette_registers(IDENTITY);
    // DAC register c: red c, green 63 - c, blue 4 * (c % 4) (all distinct).
    uint8_t dac[16 * 3];
    for (int c = 0; c < 16; ++c) {
        dac[c * 3] = static_cast<uint8_t>(c);
        dac[c * 3 + 1] = static_cast<uint8_t>(63 - c);
        dac[c * 3 + 2] = static_cast<uint8_t>(4 * (c % 4));
    }
    v.set_dac_block(0, 16, dac);
    // Row 7: pixel x has colour (x + x / 16) % 16, so each colour visits each bit.
    for (int x = 0; x < 256; ++x) dot(v, 0, x, 7, static_cast<uint8_t>((x + x / 16) % 16));
    const Picture p = shown(v);
    const auto eight = [](int level) { return static_cast<uint8_t>(std::lround(level * 255.0 / 63)); };
    for (int x = 0; x < 256; ++x) {
        const int c = (x + x / 16) % 16;
        ASSERT_EQ(v.pixel(0, x, 7), c) << "x " << x;
        EXPECT_EQ(rgb_at(p, x, 7), (std::array<uint8_t, 3>{eight(c), eight(63 - c), eight(4 * (c % 4))}))
            << "x " << x << " colour " << c;
    }
}

TEST(VgaPicture, PaletteRegistersChooseTheDacRegister) {
    kt::Vga v;
    graphics(v);
    uint8_t table[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 7};
    table[5] = 0x3F;
    v.set_palette_registers(table);
    EXPECT_EQ(v.palette_register(5), 0x3F);
    EXPECT_EQ(v.palette_register(16), 7) << "the border";
    const uint8_t white[] = {63, 63, 63};
    v.set_dac_block(0x3F, 1, white);
    dot(v, 0, 100, 100, 5);
    EXPECT_EQ(rgb_at(shown(v), 100, 100), (std::array<uint8_t, 3>{255, 255, 255}));
    // The palette given to the CPU (address bit 5 clear): only the border shows.
    v.in(0x3DA);
    v.out(0x3C0, 0x05);
    EXPECT_EQ(rgb_at(shown(v), 100, 100), (std::array<uint8_t, 3>{170, 170, 170}));
    v.out(0x3C0, 0x01);
    v.out(0x3C0, 0x20);
    EXPECT_EQ(v.palette_register(5), 0x01);
    EXPECT_EQ(rgb_at(shown(v), 100, 100), (std::array<uint8_t, 3>{0, 0, 170}));
}

TEST(VgaPicture, DacBlockStopsAtTheLastRegister) {
    kt::Vga v;
    graphics(v);
    std::vector<uint8_t> rgb(20 * 3, 0xFF);
    v.set_dac_block(250, 20, rgb.data());
    EXPECT_EQ(v.dac(255, 2), 0x3F);
    EXPECT_EQ(v.dac(249, 0), 0x15) << "registers before the block keep the mode-set colours";
    v.set_dac_block(256, 1, rgb.data());
    v.set_dac_block(0, 1, nullptr);
    EXPECT_EQ(v.dac(0, 0), 0);
    for (auto [reg, comp] : {std::pair{-1, 0}, {256, 0}, {0, 3}, {0, -1}})
        EXPECT_EQ(v.dac(reg, comp), 0) << reg << "," << comp;
    for (int index : {-1, 17, 1000}) EXPECT_EQ(v.palette_register(index), 0) << index;
    EXPECT_EQ(v.plane(4), nullptr);
    EXPECT_EQ(v.plane(-1), nullptr);
}

TEST(VgaPicture, PixelReadsEitherPageAndItsUnseenPart) {
    kt::Vga v;
    graphics(v);
    dot(v, 0x8000, 7, 349, 9);
    dot(v, 0x0000, 8, 0, 15);
    EXPECT_EQ(v.pixel(0x8000, 7, 349), 9);
    EXPECT_EQ(v.pixel(0x8000, 6, 349), 0);
    EXPECT_EQ(v.pixel(0x0000, 8, 0), 15);
    EXPECT_EQ(v.pixel(0x8000, 8, 0), 0);
    // Offset 28000 + 3 of page 1 is row 350, pixels 24-31.
    put(v, 0x8000 + 28003, {0xFF, 0xFF, 0x00, 0x00});
    EXPECT_EQ(v.pixel(0x8000, 24, 350), 3);
    // Row 410 of page 1 lies past the planes' end: the offset wraps to byte 33.
    dot(v, 0x0000, 33 * 8, 0, 6);
    EXPECT_EQ(v.pixel(0x8000, 8, 410), 6);
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}}) EXPECT_EQ(v.pixel(0, x, y), 0) << x << "," << y;
}

namespace {

// What a window compares to find a change: the shown rows' memory words and
// the 16 colours on screen.
struct Monitor {
    std::vector<uint32_t> words = std::vector<uint32_t>(28000);
    std::array<std::array<uint8_t, 3>, 16> colours{};
    bool operator==(const Monitor&) const = default;
};

Monitor monitor(const kt::Vga& v) {
    Monitor m;
    v.shown_words(m.words.data());
    uint8_t colours[16][3];
    v.shown_colours(colours);
    for (int c = 0; c < 16; ++c) m.colours[c] = {colours[c][0], colours[c][1], colours[c][2]};
    return m;
}

}  // namespace

// The picture changes only where the shown words or the colours do: a
// window that compares them misses nothing and redraws for nothing else.
TEST(VgaPicture, OnlyWhatTheMonitorShowsChangesItsWordsAndColours) {
    kt::Vga v;
    graphics(v);
    const Monitor before = monitor(v);
    dot(v, 0x8000, 5, 6, 4);
    EXPECT_EQ(monitor(v), before) << "drawing on the hidden page";
    v.write_mem(0x0000 + 28000, 0xFF);
    EXPECT_EQ(monitor(v), before) << "the unseen part of the shown page";
    dot(v, 0x0000, 5, 5, 4);
    EXPECT_NE(monitor(v), before);
    // The words are the picture's: row y, byte b is word y * 80 + b.
    EXPECT_EQ(monitor(v).words[5 * 80], 0x00040000u) << "colour 4 at pixel 5: bit 04h of plane 2, row 5's first word";

    struct Step {
        const char* what;
        void (*act)(kt::Vga&);
    };
    const Step steps[] = {
        {"start address", [](kt::Vga& c) { crtc(c, 0x0C, 0x80); }},
        {"DAC port", [](kt::Vga& c) { c.out(0x3C8, 1); for (int i = 0; i < 3; ++i) c.out(0x3C9, 9); }},
        {"DAC block", [](kt::Vga& c) { const uint8_t rgb[3] = {1, 1, 1}; c.set_dac_block(2, 1, rgb); }},
        {"palette registers", [](kt::Vga& c) { c.set_palette_registers(IDENTITY); }},
        {"palette port", [](kt::Vga& c) { c.in(0x3DA); c.out(0x3C0, 0x22); c.out(0x3C0, 0x04); }},
        {"palette source", [](kt::Vga& c) { c.out(0x3C0, 0x00); }},
        {"palette source back", [](kt::Vga& c) { c.in(0x3DA); c.out(0x3C0, 0x20); }},
        {"pel mask", [](kt::Vga& c) { c.out(0x3C6, 0x01); }},
        {"mode set", [](kt::Vga& c) { c.set_mode(0x10); }},
    };
    for (const Step& s : steps) {
        const Monitor was = monitor(v);
        s.act(v);
        EXPECT_NE(monitor(v), was) << s.what;
    }
    const Monitor was = monitor(v);
    crtc(v, 0x0C, 0x00);  // the same value again after the mode set
    gc(v, 0x05, 0x02);
    EXPECT_EQ(monitor(v), was) << "registers that do not touch the picture";
}

// Each way a byte can reach the planes (plain bytes into one plane or all
// four, solid colour, and the rest) changes the shown words only on the
// page the CRTC start address picks, also after the start address has moved.
TEST(VgaPicture, EveryKindOfWriteReachesOnlyTheShownPage) {
    struct Setup {
        const char* what;
        uint8_t mode, rotate, bit_mask, map_mask;
    };
    constexpr Setup setups[] = {
        {"plain byte, one plane", 0, 0x00, 0xFF, 0x4},
        {"plain byte, all planes", 0, 0x00, 0xFF, 0xF},
        {"solid colour, all planes", 3, 0x00, 0xFF, 0xF},
        {"latches", 1, 0x00, 0xFF, 0xF},
        {"rotated byte, two planes", 0, 0x01, 0x0F, 0x3},
    };
    for (const Setup& s : setups) {
        for (uint16_t shown_page : {0x0000, 0x8000}) {
            SCOPED_TRACE(std::string(s.what) + (shown_page ? ", page 1 shown" : ", page 0 shown"));
            kt::Vga v;
            graphics(v);
            put(v, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF});  // latches to write back, in no shown row
            gc(v, 0x00, 0x0F);                         // set/reset: colour 15
            gc(v, 0x05, s.mode);
            gc(v, 0x03, s.rotate);
            gc(v, 0x08, s.bit_mask);
            seq(v, 0x02, s.map_mask);
            crtc(v, 0x0C, static_cast<uint8_t>(shown_page >> 8));
            const auto write = [&](uint16_t offset) {
                v.read_mem(0xFFFF);
                v.write_mem(offset, 0xFF);
            };
            const uint16_t hidden_page = shown_page ^ 0x8000;
            const Monitor before = monitor(v);
            write(static_cast<uint16_t>(hidden_page + 100));
            write(static_cast<uint16_t>(shown_page + 28000));
            EXPECT_EQ(monitor(v), before) << "hidden page, or past the shown rows";
            write(static_cast<uint16_t>(shown_page + 27999));
            const Monitor after = monitor(v);
            EXPECT_NE(after.words[27999], before.words[27999]) << "last byte of the shown rows";
            seq(v, 0x02, 0x0);
            write(static_cast<uint16_t>(shown_page + 80));
            EXPECT_EQ(monitor(v), after) << "no plane enabled";
        }
    }
}

TEST(VgaPicture, ModeSetClearsMemoryUnlessAskedToKeepIt) {
    kt::Vga v;
    EXPECT_EQ(v.mode(), 0x03);
    graphics(v);
    EXPECT_EQ(v.mode(), 0x10);
    put(v, 0x0000, {0xFF, 0, 0, 0});
    v.set_mode(0x90);
    EXPECT_EQ(v.plane(0)[0], 0xFF) << "bit 7 keeps video memory";
    v.set_mode(0x13);  // a mode the machine lacks
    EXPECT_EQ(v.mode(), 0x10);
    EXPECT_EQ(v.plane(0)[0], 0xFF);
    EXPECT_NE(shown(v), Picture(640 * 350 * 3, 0));
    v.set_mode(0x03);
    EXPECT_EQ(v.plane(0)[0], 0x00);
    put(v, 0x0000, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(shown(v), Picture(640 * 350 * 3, 0)) << "text mode shows no graphics";
    v.set_mode(0x10);
    // The BIOS's register values for graphics: all planes, bit mask FFh.
    v.out(0x3CE, 0x08);
    EXPECT_EQ(v.in(0x3CF), 0xFF);
    v.out(0x3C4, 0x02);
    EXPECT_EQ(v.in(0x3C5), 0x0F);
    EXPECT_EQ(v.start_address(), 0);
}
