// The exit report: how the program ended, where it left DOS's current
// directory, and what it made (the run log).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/host/host_console.h"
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
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), report) == bytes.size();
    // Flushed and asked before the close: the Windows build's close may
    // answer success after its last write failed (seen under Wine).
    if (std::fflush(report) != 0 || std::ferror(report)) written = false;
    if (std::fclose(report) != 0) written = false;
    const std::string reason = errno ? std::strerror(errno) : "it was cut short";
    // One line (a message box where there is no console); the exit code
    // stays the program's: it tells what became of the install, which the
    // lost report would only have listed.
    if (!written) host_tell_user("kt: cannot write the exit report " + report_path_ + ": " + reason + "\n", true);
}

}  // namespace kt
