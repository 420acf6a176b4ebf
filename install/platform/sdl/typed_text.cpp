/*
 * Turns UTF-8 text into code page 437 bytes in one pass: each code point is decoded, looked up and
 * appended, or dropped when the lookup gives -1.
 */
#include "platform/sdl/typed_text.h"

#include <array>
#include <cstdint>

#include "platform/dos/cp437.h"

namespace kt::sdl {

namespace {

// Decodes one UTF-8 sequence at `i`; returns 0xFFFFFFFF for a malformed one.
char32_t next_code_point(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = byte(i++);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1
                              : (lead & 0xF0) == 0xE0   ? 2
                              : (lead & 0xF8) == 0xF0   ? 3
                                                        : -1;
    if (extra < 0) return 0xFFFFFFFF;
    // The mask keeps the lead byte's payload bits: for C3 A9, extra is 1, so C3 & 1F gives 3, and
    // the loop makes 3 << 6 | 29 = E9 (é).
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed, so decoding resumes on it: C3 41 loses
        // C3 but still types A.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = cp << 6 | (byte(i++) & 0x3F);
    }
    return cp;
}

// The code page's upper half, looked up by code point.
int cp437_byte(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    if (cp < 0xA0) return -1;
    static const auto upper = [] {
        std::array<char32_t, 128> t{};
        for (int b = 0; b < 128; ++b) t[b] = cp437_code_point(static_cast<uint8_t>(0x80 + b));
        return t;
    }();
    for (int b = 0; b < 128; ++b)
        if (upper[b] == cp) return 0x80 + b;
    return -1;
}

}  // namespace

std::string typed_cp437(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const int b = cp437_byte(next_code_point(utf8, i));
        if (b >= 0) out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace kt::sdl
