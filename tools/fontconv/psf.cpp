#include "psf.h"

#include <zlib.h>

namespace fontconv {
namespace {

bool read_all(const std::string& path, std::vector<uint8_t>& data) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[8192];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
    bool ok = got == 0;
    gzclose(file);
    return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

void take_glyphs(const std::vector<uint8_t>& d, size_t at, size_t count, size_t bytes, PsfFont& font) {
    for (size_t i = 0; i < count; ++i)
        font.glyphs.emplace_back(d.begin() + static_cast<long>(at + i * bytes),
                                 d.begin() + static_cast<long>(at + (i + 1) * bytes));
}

// PSF1 table: per glyph, 16-bit code points up to FFFFh; FFFEh starts
// sequences of combined characters, which a single cell cannot show.
void psf1_table(const std::vector<uint8_t>& d, size_t at, size_t count, PsfFont& font) {
    for (size_t glyph = 0; glyph < count && at + 1 < d.size(); ++glyph) {
        bool in_sequence = false;
        for (; at + 1 < d.size(); at += 2) {
            uint16_t value = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
            if (value == 0xFFFF) break;
            if (value == 0xFFFE) in_sequence = true;
            if (!in_sequence) font.unicode.emplace(value, static_cast<int>(glyph));
        }
        at += 2;
    }
}

// PSF2 table: UTF-8 code points, FFh ends a glyph's entry, FEh starts sequences.
void psf2_table(const std::vector<uint8_t>& d, size_t at, size_t count, PsfFont& font) {
    for (size_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
        bool in_sequence = false;
        while (at < d.size() && d[at] != 0xFF) {
            if (d[at] == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            uint32_t value = d[at];
            int extra = value >= 0xF0 ? 3 : value >= 0xE0 ? 2 : value >= 0xC0 ? 1 : 0;
            value &= extra == 0 ? 0x7F : (0x3F >> extra);
            for (++at; extra > 0 && at < d.size(); --extra, ++at) value = value << 6 | (d[at] & 0x3F);
            if (!in_sequence) font.unicode.emplace(value, static_cast<int>(glyph));
        }
        ++at;
    }
}

}  // namespace

bool read_psf(const std::string& path, PsfFont& font, std::string& error) {
    std::vector<uint8_t> d;
    if (!read_all(path, d)) {
        error = "cannot read the font file";
        return false;
    }
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        size_t count = (d[2] & 0x01) ? 512 : 256;
        font.width = 8;
        font.height = d[3];
        if (d.size() < 4 + count * font.height || !(d[2] & 0x06)) {
            error = "font has no Unicode table or is cut short";
            return false;
        }
        take_glyphs(d, 4, count, static_cast<size_t>(font.height), font);
        psf1_table(d, 4 + count * font.height, count, font);
        return true;
    }
    if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        size_t header = le32(d, 8), count = le32(d, 16), bytes = le32(d, 20);
        font.height = static_cast<int>(le32(d, 24));
        font.width = static_cast<int>(le32(d, 28));
        if (!(le32(d, 12) & 1) || d.size() < header + count * bytes) {
            error = "font has no Unicode table or is cut short";
            return false;
        }
        take_glyphs(d, header, count, bytes, font);
        psf2_table(d, header + count * bytes, count, font);
        return true;
    }
    error = "not a console font (PSF)";
    return false;
}

}  // namespace fontconv
