// A POSIX program's standard streams are its console from the start.
#include <cstdio>

#include "platform/host/host_console.h"

namespace kt {

void host_connect_console() {}

void host_tell_user(const std::string& text, bool error) { std::fputs(text.c_str(), error ? stderr : stdout); }

}  // namespace kt
