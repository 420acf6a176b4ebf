#include "platform/dos/dos_console.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_names.h"

namespace kt {

DosDevice standard_device(int handle) {
    switch (handle) {
    case 0:
        return DosDevice::ConsoleIn;
    case 1:
        return DosDevice::ConsoleOut;
    case 2:
        return DosDevice::ConsoleErr;
    default:
        return DosDevice::Null;
    }
}

void DosConsole::write(DosDevice device, const uint8_t* data, size_t count) {
    switch (device) {
    case DosDevice::ConsoleIn:
    case DosDevice::ConsoleOut:
        write_stream(1, data, count);
        break;
    case DosDevice::ConsoleErr:
        write_stream(2, data, count);
        break;
    case DosDevice::Null:
        break;
    }
}

void DosConsole::write_stream(int which, const uint8_t* data, size_t count) {
    // The console is only a mirror: once the host refused its bytes (a
    // closed pipe, a full disk) it gets no more, and the program goes on.
    std::FILE* stream = which == 2 ? stderr : stdout;
    if (std::ferror(stream)) return;
    bool& cr = pending_cr_[which];
    // Through the C library's buffers: a line costs no system call of its
    // own, and the end of the program flushes them. Plain ASCII without a
    // CR is the same on the host.
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    if (!cr && bytes.find('\r') == std::string_view::npos && plain_ascii(bytes)) {
        std::fwrite(data, 1, count, stream);
        unflushed_ = true;
        return;
    }
    // Lines end in CR LF on DOS and in LF on the host.
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char c = static_cast<char>(data[i]);
        if (cr && c != '\n') text += '\r';
        cr = c == '\r';
        if (!cr) text += c;
    }
    std::string utf8 = cp437_to_utf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    unflushed_ = true;
}

void DosConsole::flush() {
    for (int which : {1, 2})
        if (pending_cr_[which]) {
            pending_cr_[which] = false;
            std::fputc('\r', which == 2 ? stderr : stdout);
            unflushed_ = true;
        }
}

}  // namespace kt
