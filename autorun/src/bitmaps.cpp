/*
 * Turns a bitmap resource into a device bitmap along with the palette built from its colour table.
 * The table's entry count serves twice: it sizes the palette and locates the pixels behind the
 * table.
 */
#include "bitmaps.h"

#include <vector>

HPALETTE PaletteFromColorTable(const BITMAPINFOHEADER* header, int* count) {
    const int bits = header->biBitCount;
    *count = bits >= 1 && bits <= 8 ? 1 << bits : 0;
    if (*count == 0) return nullptr;

    // LOGPALETTE already contains one entry, hence the minus one: 8 bits give 256 entries and 8 +
    // 255 * 4 = 1028 bytes.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (*count - 1) * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(*count);
    auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < *count; ++i)
        logical->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return CreatePalette(logical);
}

HBITMAP LoadResourceBitmap(HINSTANCE module, int id, HPALETTE* palette) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(loaded));
    if (!header) return nullptr;

    HDC screen = GetDC(nullptr);
    int entries = 0;
    *palette = PaletteFromColorTable(header, &entries);
    if (*palette) {
        // Realized first, so the device bitmap holds the picture's own colours.
        SelectPalette(screen, *palette, FALSE);
        RealizePalette(screen);
    }
    // The pixels follow the header and the 4-byte table entries: with a 40-byte header, 8 bits
    // start at 40 + 1024 = 1064, 24 bits at 40.
    auto* pixels = reinterpret_cast<const BYTE*>(header) + header->biSize + 4 * entries;
    HBITMAP bitmap = CreateDIBitmap(screen, header, CBM_INIT, pixels,
                                    reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    FreeResource(loaded);
    return bitmap;
}
