// Characters the host's layout typed (UTF-8 text input) as code page 437,
// the machine's character set.
#pragma once

#include <string>
#include <string_view>

namespace kt::sdl {

// One byte per typed character; characters that code page 437 lacks, control
// characters and malformed sequences are left out, since no PC key could
// have typed them.
std::string typed_cp437(std::string_view utf8);

}  // namespace kt::sdl
