#include "tool_output.h"

#include <unistd.h>

#include <cstdio>

namespace cmp {

// Asked at every refill: the answer cannot change while the tool runs.
bool on_terminal() {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

void show_progress(const char* what, uint64_t done, uint64_t total) {
    if (!on_terminal() || total == 0)
        return;
    // The carriage return redraws one line: 1 of 3 shows 33%, rounded down.
    std::fprintf(stderr, "\r%s %3u%%", what, static_cast<unsigned>(done * 100 / total));
    if (done >= total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void warn(const std::string& text) { std::fprintf(stderr, "cmptool: warning: %s\n", text.c_str()); }

}  // namespace cmp
