/*
 * Compares DOS names without regard to case, checks their characters and length, and turns UTF-8
 * host names into upper-case code page 437 ones.
 */
#include "platform/dos_names.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace kt {

bool same_dos_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

bool valid_dos_characters(std::string_view name, bool wildcards) {
    if (name.empty()) return false;
    for (char ch : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test below.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || std::strchr("\"+,/:;<=>[\\]|", c)) return false;
        if (!wildcards && (c == '*' || c == '?')) return false;
    }
    return true;
}

bool fits_dos_name(const std::string& host_name) {
    // A character code page 437 lacks comes back as '?', which no name holds.
    const std::string name = utf8_to_cp437(host_name);
    // The length is taken after conversion, so "é" counts as one byte, not two; the leading-dot
    // test also refuses "." and "..".
    return valid_dos_characters(name, false) && name.size() < sizeof DosFindData{}.name && name[0] != '.';
}

std::string dos_name(const std::string& host_name) { return ascii_upper(utf8_to_cp437(host_name)); }

std::string ascii_upper(std::string name) {
    for (char& c : name) c = ascii_upper(c);
    return name;
}

}  // namespace kt
