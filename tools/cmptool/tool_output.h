// What the tool's commands share on the way out: the error that ends a
// command (its text names the file) and what goes to stderr meanwhile.
#pragma once

#include <cstdint>
#include <string>

namespace cmp {

struct ToolError {
    std::string text;
};

bool on_terminal();
// A percentage on a terminal's stderr; nothing elsewhere.
void show_progress(const char* what, uint64_t done, uint64_t total);
// "cmptool: warning: TEXT" on stderr.
void warn(const std::string& text);

}  // namespace cmp
