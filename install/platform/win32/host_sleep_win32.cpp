#include "platform/host/host_sleep.h"
#include "platform/win32/win32.h"

namespace kt {

// Whole milliseconds, rounded up: a sleep never ends before it should.
void host_sleep_ns(uint64_t ns) { Sleep(static_cast<DWORD>(ns < 3600000000000ull ? (ns + 999999) / 1000000 : 3600000)); }

}  // namespace kt
