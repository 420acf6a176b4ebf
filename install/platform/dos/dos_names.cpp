#include "platform/dos/dos_names.h"

#include <array>

#include "platform/dos/cp437.h"
#include "platform/pc.h"

namespace kt {

bool same_dos_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

namespace {

// The bytes no DOS name holds, as a table: every path the program names
// passes through here, a name at a time.
constexpr std::array<bool, 256> refused_in_names = [] {
    std::array<bool, 256> refused{};
    for (int c = 0; c < 0x20; ++c) refused[c] = true;
    for (const char* c = "\"+,/:;<=>[\\]|"; *c; ++c) refused[static_cast<unsigned char>(*c)] = true;
    return refused;
}();

}  // namespace

bool valid_dos_characters(std::string_view name, bool wildcards) {
    if (name.empty()) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (refused_in_names[c]) return false;
        if (!wildcards && (c == '*' || c == '?')) return false;
    }
    return true;
}

bool plain_ascii(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool fits_dos_name(const std::string& host_name) {
    auto fits = [](std::string_view name) {
        return valid_dos_characters(name, false) && name.size() < sizeof DosFindData{}.name && name[0] != '.';
    };
    // A character code page 437 lacks comes back as '?', which no name holds.
    return plain_ascii(host_name) ? fits(host_name) : fits(utf8_to_cp437(host_name));
}

std::string dos_name(const std::string& host_name) {
    return ascii_upper(plain_ascii(host_name) ? host_name : utf8_to_cp437(host_name));
}

std::string ascii_upper(std::string name) {
    for (char& c : name) c = ascii_upper(c);
    return name;
}

}  // namespace kt
