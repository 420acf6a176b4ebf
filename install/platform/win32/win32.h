// The one wrapper around <windows.h> for the virtual PC's Windows host: only
// files in platform/win32/ include it, so no Windows name reaches the shared
// code. The ANSI ("A") functions are used throughout, since those are the
// ones Windows 98 implements; everything here also runs on NT 4 and later.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace kt::win32 {

// Text between the host's ANSI code page (what the "A" functions take and
// give) and UTF-8 (the platform layer's host names); characters the target
// lacks become '?'.
std::string ansi_to_utf8(const std::string& ansi);
std::string utf8_to_ansi(const std::string& utf8);
// UTF-8 against the UTF-16 of the native NT calls, which lose nothing.
std::wstring utf8_to_wide(const std::string& utf8);
std::string wide_to_utf8(const std::wstring& wide);

// A function of a system DLL that older Windows may lack, or null.
FARPROC optional_function(const char* dll, const char* name);

// The same as the function's own type (through the generic function type,
// the one cast that needs no warning to be silenced).
template <typename Function>
Function optional_function_as(const char* dll, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(optional_function(dll, name)));
}

}  // namespace kt::win32
