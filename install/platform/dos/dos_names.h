// The one rule that ties DOS names to host names, for every host: a DOS name
// stands for a host entry only when the two are equal ignoring ASCII case
// (never through a short alias, never by another host's case folding), and
// a host name is listed to DOS only when DOS could have written it.
#pragma once

#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace kt {

// True when `a` and `b` differ at most in the case of ASCII letters.
bool same_dos_name(std::string_view a, std::string_view b);

// True when every character of a name (code page 437) is one DOS allows in
// a path: no control characters, none of "+,/:;<=>[\]|, and '*' and '?'
// only where a pattern may stand.
bool valid_dos_characters(std::string_view name, bool wildcards);

// True when a host name (UTF-8) can be handed to DOS whole: every
// character one DOS allows, no longer than find-first's record holds (12),
// and not hidden (a leading dot). Find-first lists only such names, so that
// every name it gives leads back to the same entry.
bool fits_dos_name(const std::string& host_name);

// True when a name holds only ASCII, the same in code page 437 and UTF-8.
bool plain_ascii(std::string_view name);

// DOS's view of a host name: code page 437, ASCII letters upper case.
std::string dos_name(const std::string& host_name);

// ASCII letters upper case, every other byte as it is (platform/ascii_case.h).
using ::ascii_upper;
std::string ascii_upper(std::string name);

}  // namespace kt
