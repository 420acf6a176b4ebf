// The exit report: how the program ended, where it left DOS's current
// directory, and what it made (the run log).
#include <cstdio>
#include <sstream>

#include "platform/machine/machine.h"

namespace kt {
void Machine::write_report(int code) {
    if (!report_) return;
    // C streams, not file streams: those would need a newer C runtime on
    // Windows than the programs may import from.
    std::ostringstream text;
    text << "exit=" << code << "\n"
         << "cwd=" << drives_.current_directory() << "\n";
    run_log_.write(text);
    const std::string bytes = text.str();
    std::FILE* report = report_.release();
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), report) == bytes.size();
    if (std::fclose(report) != 0) written = false;
    if (!written) std::fprintf(stderr, "kt: cannot write the exit report %s\n", report_path_.c_str());
}

}  // namespace kt
