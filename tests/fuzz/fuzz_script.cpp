// The headless script parser on any text: it either gives steps that keep
// their promises (pointer on the screen, delays that did not wrap) or one
// error naming a line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kt::ScriptStep> steps;
    std::string error;
    if (!kt::parse_script(text, 5, steps, error)) {
        if (error.rfind("line ", 0) != 0 || error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    for (const kt::ScriptStep& s : steps) {
        if (s.kind == kt::ScriptStep::Mouse && (s.x < 0 || s.x > 639 || s.y < 0 || s.y > 349))
            std::abort();
        if (s.line < 1 || s.delay > 2000000000u)
            std::abort();
    }
    return 0;
}
