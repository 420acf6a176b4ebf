// Code page conversions and late-bound functions of the Windows host.
#include <vector>

#include "platform/win32/win32.h"

namespace kt::win32 {
namespace {

// Measures first, then fills a string of that size; the explicit byte count keeps a terminator out
// of the result, and a failed measurement gives an empty string.
std::wstring to_wide(UINT code_page, const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string from_wide(UINT code_page, const std::wstring& w) {
    if (w.empty()) return {};
    // CP_UTF8 requires both trailing arguments to be null, or the call fails.
    const int n = WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace

// Goes through UTF-16, since Windows converts a code page only to or from it.
std::string ansi_to_utf8(const std::string& ansi) { return from_wide(CP_UTF8, to_wide(CP_ACP, ansi)); }

std::string utf8_to_ansi(const std::string& utf8) { return from_wide(CP_ACP, to_wide(CP_UTF8, utf8)); }

std::wstring utf8_to_wide(const std::string& utf8) { return to_wide(CP_UTF8, utf8); }

std::string wide_to_utf8(const std::wstring& wide) { return from_wide(CP_UTF8, wide); }

// Finds only a DLL already loaded into the process and loads nothing; one not loaded gives null,
// just like a missing function.
FARPROC optional_function(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace kt::win32
