// The character devices behind DOS's standard handles 0-4: CON in, out and
// error, then AUX and PRN. The console's output reaches the host's stdout
// and stderr in UTF-8; AUX and PRN take bytes and go nowhere.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt {

enum class DosDevice : uint8_t { ConsoleIn,
                                 ConsoleOut,
                                 ConsoleErr,
                                 Null };

inline constexpr int DOS_STANDARD_HANDLES = 5;

// The device a program finds at standard handle `handle` (0-4).
DosDevice standard_device(int handle);

class DosConsole {
public:
    // The bytes a program writes to `device`.
    void write(DosDevice device, const uint8_t* data, size_t count);
    // Ends a pending CR on the console streams (end of the program).
    void flush();
    // True once when console text was written since the last call: the C
    // library may still hold it.
    bool take_unflushed() {
        const bool was = unflushed_;
        unflushed_ = false;
        return was;
    }

private:
    void write_stream(int which, const uint8_t* data, size_t count);

    bool pending_cr_[3] = {};
    bool unflushed_ = false;  // console text in the C library's buffers
};

}  // namespace kt
