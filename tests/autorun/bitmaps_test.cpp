// Palettes from colour tables, and bitmap resources made into device bitmaps.
#include "bitmaps.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {
// A header with a full 256-entry table behind it, entry i = (blue i, green
// 255 - i, red i ^ 0x5A).
std::vector<BYTE> header_with_table(WORD bits, DWORD colours_used) {
    // 40 + 256 * 4 = 1064 bytes. The table is full whatever the bit count, so a reader that
    // trusted biClrUsed would still stay inside the block and be caught by its count.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 4;
    header->biHeight = 4;
    header->biPlanes = 1;
    header->biBitCount = bits;
    header->biClrUsed = colours_used;
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
    // The channels follow different formulas, so a mix-up shows: entry 1 has blue 1, green 254 and
    // red 0x5B. RGBQUAD stores blue first, PALETTEENTRY red first.
    for (int i = 0; i < 256; ++i)
        table[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i ^ 0x5A), 0};
    return block;
}

// The count is two to the power of the bits up to 8, and zero above that. So 8 bits with biClrUsed
// 16 still gives 256 entries, and 24 bits with 256 gives no palette at all.
TEST(PaletteFromColorTable, EntryCountFollowsTheBitCountNotClrUsed) {
    struct Case {
        WORD bits;
        DWORD colours_used;
        int entries;
    };
    const Case cases[] = {
        {8, 0, 256},
        {8, 16, 256},
        {4, 0, 16},
        {4, 256, 16},
        {4, 3, 16},
        {1, 0, 2},
        {1, 256, 2},
        {16, 0, 0},
        {24, 256, 0},
        {32, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, biClrUsed " << c.colours_used);
        std::vector<BYTE> block = header_with_table(c.bits, c.colours_used);
        // Starts at a value no case expects, so a zero must have been written by the call.
        int count = -1;
        HPALETTE palette = PaletteFromColorTable(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), &count);
        EXPECT_EQ(count, c.entries);
        if (c.entries == 0) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        ASSERT_NE(palette, nullptr);
        // For a palette GetObjectA delivers just the number of entries, as a WORD.
        WORD size = 0;
        GetObjectA(palette, sizeof size, &size);
        EXPECT_EQ(size, c.entries);
        std::vector<PALETTEENTRY> entries(c.entries);
        ASSERT_EQ(GetPaletteEntries(palette, 0, c.entries, entries.data()), static_cast<UINT>(c.entries));
        // ASSERT stops at the first wrong entry, where EXPECT could report the same mistake 256
        // times.
        for (int i = 0; i < c.entries; ++i) {
            ASSERT_EQ(entries[i].peRed, i ^ 0x5A) << "entry " << i;
            ASSERT_EQ(entries[i].peGreen, 255 - i) << "entry " << i;
            ASSERT_EQ(entries[i].peBlue, i) << "entry " << i;
            ASSERT_EQ(entries[i].peFlags, 0) << "entry " << i;
        }
        DeleteObject(palette);
    }
}

// Type 2 is RT_BITMAP. Such a resource has no file header and begins with the BITMAPINFOHEADER.
// The result points into the loaded module and is not to be freed; a missing id gives null.
const BITMAPINFOHEADER* resource_header(int id) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    return found ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found))) : nullptr;
}

// The colour a pixel of an 8-bit bitmap resource stands for.
COLORREF resource_pixel(const BITMAPINFOHEADER* header, int x, int y) {
    // Adding 1 skips one whole header, and the pixels start 256 entries later. This holds just for
    // 8-bit pictures with a full table.
    auto* table = reinterpret_cast<const RGBQUAD*>(header + 1);
    auto* rows = reinterpret_cast<const BYTE*>(table + 256);
    // Rows are padded to a multiple of four bytes: a width of 494 takes 496, a width of 128 stays
    // 128.
    const int stride = (header->biWidth + 3) & ~3;
    // The bottom row is stored first, so in a picture 24 high y = 0 is read from row 23. The byte
    // found there is an index into the table, not a colour.
    const RGBQUAD& c = table[rows[(header->biHeight - 1 - y) * stride + x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// Reads the finished bitmap through GDI, independently of the resource bytes, so the two readings
// can check each other.
COLORREF device_pixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return colour;
}

TEST(LoadResourceBitmap, MakesEachPictureWithThePaletteOfItsTable) {
    const BITMAPINFOHEADER* background = resource_header(1);
    ASSERT_NE(background, nullptr);
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(testing::Message() << "bitmap " << id);
        // Reset for each picture, so the palette checked below must come from this call and not
        // from the one before.
        HPALETTE palette = nullptr;
        HBITMAP bitmap = LoadResourceBitmap(GetModuleHandleA(nullptr), id, &palette);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(palette, nullptr);
        BITMAP size{};
        GetObjectA(bitmap, sizeof size, &size);
        EXPECT_EQ(size.bmWidth, id == 1 ? 494 : 128);
        EXPECT_EQ(size.bmHeight, id == 1 ? 352 : 24);

        // One shared table: every palette equals the background's colours.
        PALETTEENTRY entries[256];
        ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
        auto* table = reinterpret_cast<const RGBQUAD*>(background + 1);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue),
                      RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue))
                << "entry " << i;

        // Pixels are read from behind the table, rows bottom-up.
        const BITMAPINFOHEADER* header = resource_header(id);
        const int w = size.bmWidth, h = size.bmHeight;
        // The corners reveal flipped or shifted rows, and the last probe lies off both axes: (164,
        // 88) in the background and (42, 6) in a button face.
        const POINT probes[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}, {w / 3, h / 4}};
        for (const POINT& p : probes)
            EXPECT_EQ(device_pixel(bitmap, p.x, p.y), resource_pixel(header, p.x, p.y)) << p.x << "," << p.y;
        DeleteObject(bitmap);
        DeleteObject(palette);
    }
}

TEST(LoadResourceBitmap, MissingResourceGivesNothingAndLeavesThePaletteAlone) {
    // An invented handle that is compared but never used as a palette. Unlike null, it would show
    // a call that clears the output when it fails.
    HPALETTE palette = reinterpret_cast<HPALETTE>(0x1234);
    EXPECT_EQ(LoadResourceBitmap(GetModuleHandleA(nullptr), 99, &palette), nullptr);
    EXPECT_EQ(palette, reinterpret_cast<HPALETTE>(0x1234));
}
}  // namespace
