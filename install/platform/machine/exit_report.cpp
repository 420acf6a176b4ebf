// The exit report: how the program ended, where it left DOS's current
// directory, and what it made (the run log).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "platform/host/host_console.h"
#include "platform/machine/machine.h"

namespace kt {

namespace {

// The report goes to its C stream as it is made: a run of tens of thousands
// of files would otherwise hold megabytes of text twice before the write.
// C streams, not file streams: those would need a newer C runtime on
// Windows than the programs may import from.
class ReportBuffer final : public std::streambuf {
public:
    explicit ReportBuffer(std::FILE* file) : file_(file) { setp(bytes_, bytes_ + sizeof bytes_); }
    bool failed() const { return failed_; }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const size_t count = static_cast<size_t>(pptr() - pbase());
        if (count != 0 && std::fwrite(pbase(), 1, count, file_) != count) failed_ = true;
        setp(bytes_, bytes_ + sizeof bytes_);
        return !failed_;
    }

    std::FILE* file_;
    bool failed_ = false;
    char bytes_[65536];
};

}  // namespace

void Machine::write_report(int code) {
    if (!report_) return;
    std::FILE* report = report_.release();
    errno = 0;
    bool written;
    {
        ReportBuffer buffer(report);
        std::ostream text(&buffer);
        text << "exit=" << code << "\n"
             << "cwd=" << drives_.current_directory() << "\n";
        run_log_.write(text);
        text.flush();
        written = !buffer.failed() && text.good();
    }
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
