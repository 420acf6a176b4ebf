/*
 * Turns host locale settings into a DOS country code, and packs a country's formats into the byte
 * layout DOS programs read. The code from country_from_locale can be handed to fill_country_info,
 * which finds the table entry through format_of and writes 16-bit fields with put16. Neither step
 * keeps state between calls.
 */
#include "platform/dos/country.h"

#include <array>
#include <cstring>
#include <string_view>

namespace kt {
namespace {

struct CountryFormat {
    uint16_t country;
    uint16_t date_format;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char currency[5];
    char thousands, decimal, date_sep, time_sep;
    uint8_t currency_format, currency_digits, time_format;  // time: 0 12-hour, 1 24-hour
    char list_sep;
};

// The formats DOS ships for the countries the installer knows; every other
// country gets the first line's layout with its own code.
constexpr auto formats = std::to_array<CountryFormat>({
    {1, 0, "$", ',', '.', '-', ':', 0, 2, 0, ','},
    {31, 1, "f", '.', ',', '-', ':', 2, 2, 1, ';'},
    {32, 1, "F", '.', ',', '/', ':', 2, 2, 1, ';'},
    {33, 1, "F", ' ', ',', '.', ':', 3, 2, 1, ';'},
    {34, 1, "\xa8", '.', ',', '/', ':', 3, 0, 1, ';'},
    {39, 1, "L.", '.', ',', '/', '.', 0, 0, 1, ';'},
    {41, 1, "Fr", '\'', '.', '.', '.', 0, 2, 1, ','},
    {44, 1, "\x9c", ',', '.', '/', ':', 0, 2, 1, ','},
    {49, 1, "DM", '.', ',', '.', '.', 0, 2, 1, ';'},
});

// A code absent from the table, such as 45, yields the first entry, so that entry has to stay
// first.
const CountryFormat& format_of(uint16_t country) {
    for (const CountryFormat& f : formats)
        if (f.country == country) return f;
    return formats[0];
}

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

uint16_t country_from_locale(const char* lc_all, const char* lc_messages, const char* lang) {
    const char* value = nullptr;
    // The first non-empty variable decides alone: LC_ALL=C gives 1 even when LANG names French.
    for (const char* v : {lc_all, lc_messages, lang})
        if (v && *v) {
            value = v;
            break;
        }
    if (!value) return 1;
    std::string_view code(value);
    // Turns fr_FR.UTF-8 into fr; without a separator the search returns npos and the whole value
    // stays.
    code = code.substr(0, code.find_first_of("_.@"));
    if (code == "fr") return 33;
    if (code == "es") return 34;
    if (code == "it") return 39;
    if (code == "de") return 49;
    if (code == "nl") return 31;
    return 1;
}

size_t fill_country_info(uint16_t country, uint8_t* buffer, size_t length) {
    const CountryFormat& f = format_of(country);
    std::array<uint8_t, COUNTRY_INFO_SIZE> info{};
    info[0] = 1;  // information ID
    // The size word counts the bytes after itself, 41 - 3 = 38, even when length cuts the copy
    // short.
    put16(&info[1], COUNTRY_INFO_SIZE - 3);
    // The caller's code, not f.country, which would be 1 for a country the table lacks.
    put16(&info[3], country);
    put16(&info[5], ACTIVE_CODE_PAGE);
    uint8_t* data = &info[7];
    put16(data + 0, f.date_format);
    std::memcpy(data + 2, f.currency, 5);
    // Each separator has two bytes; the second stays zero from the initialiser and ends the
    // string.
    data[7] = static_cast<uint8_t>(f.thousands);
    data[9] = static_cast<uint8_t>(f.decimal);
    data[11] = static_cast<uint8_t>(f.date_sep);
    data[13] = static_cast<uint8_t>(f.time_sep);
    data[15] = f.currency_format;
    data[16] = f.currency_digits;
    data[17] = f.time_format;
    // data[18..21]: the case-map routine's far address; no routine here.
    data[22] = static_cast<uint8_t>(f.list_sep);
    size_t n = length < info.size() ? length : info.size();
    std::memcpy(buffer, info.data(), n);
    return n;
}

}  // namespace kt
