/*
 * Converts between code page 437 bytes and UTF-8, with upper_half as the one table for both
 * directions. Going out, a byte indexes the table and append_utf8 encodes the result; coming in,
 * next_code_point decodes a sequence and the table is searched for its position. Codes below 80h
 * pass unchanged in both conversions, control codes included; only cp437_glyph_code_point swaps
 * those for pictures.
 */
#include "platform/dos/cp437.h"

#include <algorithm>
#include <array>

namespace kt {
namespace {

// The upper half of code page 437: accented letters, box drawing, Greek and
// mathematical signs.
constexpr std::array<char16_t, 128> upper_half = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// The pictures the font shows for the control codes 00h-1Fh.
// clang-format off
constexpr std::array<char16_t, 32> control_pictures = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
};
// clang-format on

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough because the table's char16_t entries cannot exceed U+FFFF: U+2502
        // becomes E2 94 82.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; returns U+FFFD (and skips one byte) when
// it is malformed.
char32_t next_code_point(std::string_view s, size_t& i) {
    auto b = static_cast<uint8_t>(s[i++]);
    if (b < 0x80) return b;
    // The number of continuation bytes the lead byte announces; -1 marks a continuation byte
    // (80h-BFh) standing where a lead byte belongs.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2
                            : b >= 0xC0   ? 1
                                          : -1;
    // i already stands past the lead byte, so a sequence cut off by the end of the string is
    // refused before the loop could read beyond it.
    if (extra < 0 || i + extra > s.size()) return 0xFFFD;
    // The mask keeps the lead byte's payload: 1Fh, 0Fh or 07h for one, two or three continuation
    // bytes. C3 A9 gives 3, then 3 << 6 | 29h = E9h.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        auto c = static_cast<uint8_t>(s[i + k]);
        // i has not moved past the continuation bytes yet, so the offending byte is decoded
        // afresh: C3 41 yields U+FFFD and then A.
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra;
    return cp;
}

}  // namespace

char32_t cp437_code_point(uint8_t byte) {
    return byte < 0x80 ? byte : upper_half[byte - 0x80];
}

char32_t cp437_glyph_code_point(uint8_t byte) {
    if (byte < 0x20) return control_pictures[byte];
    // 7Fh lies outside both tables, so without this case it would come out as the plain control
    // code.
    if (byte == 0x7F) return 0x2302;
    return cp437_code_point(byte);
}

std::string cp437_to_utf8(std::string_view bytes) {
    // Names and messages are nearly always ASCII, the same in both.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    // Only a lower bound: bytes from 80h up grow to two or three bytes each.
    out.reserve(bytes.size());
    for (char c : bytes) append_utf8(out, cp437_code_point(static_cast<uint8_t>(c)));
    return out;
}

std::string utf8_to_cp437(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = next_code_point(text, i);
        // Stays '?' when the search below finds nothing; U+FFFD is not in the table, so malformed
        // input ends here too.
        char byte = '?';
        if (cp < 0x80) {
            byte = static_cast<char>(cp);
        } else {
            for (size_t k = 0; k < upper_half.size(); ++k)
                if (upper_half[k] == cp) byte = static_cast<char>(0x80 + k);
        }
        out += byte;
    }
    return out;
}

}  // namespace kt
