/*
 * Turns the text of an exit report into entries and drive folders, or stops at the first malformed
 * line. The file is read whole, then cut into lines; a line with a known key must parse fully, and
 * one without is skipped. CRCs are gathered in a map of their own and joined to the entries by
 * path after the last line, so the order of the lines does not matter.
 */
#include "install_report.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cmp_archive.h"
#include "file_checks.h"
#include "platform/ascii_case.h"

namespace cmp {

namespace {

std::string read_text(const std::string& path) {
    uint64_t size = 0;
    int fd = open_input(path, &size);
    std::string text;
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::string why = errno_text();
            ::close(fd);
            throw FormatError("read error: " + why);
        }
        if (n == 0)
            break;
        text.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool is_dos_path(const std::string& p) {
    return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
           p[2] == '\\';
}

// Takes the whole string or nothing. Twenty characters are enough for the largest 64-bit decimal,
// 18446744073709551615. strtoull alone would accept leading blanks and signs, even "-1", so the
// first character must be a letter or digit; errno is cleared first because only ERANGE tells of
// an overflow.
bool take_number(const std::string& digits, int base, uint64_t& out) {
    if (digits.empty() || digits.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(digits.c_str(), &end, base);
    return errno == 0 && *end == '\0' && std::isalnum(static_cast<unsigned char>(digits[0]));
}

// "PATH NUMBER", split at the last blank.
bool path_and_number(const std::string& rest, int base, std::string& path, uint64_t& number) {
    // The last blank, not the first, so that a path holding blanks stays whole: "C:\A B.TXT 58"
    // gives "C:\A B.TXT" and 58.
    size_t blank = rest.rfind(' ');
    if (blank == std::string::npos)
        return false;
    path = rest.substr(0, blank);
    return is_dos_path(path) && take_number(rest.substr(blank + 1), base, number);
}

bool starts(const std::string& line, const char* key, std::string& rest) {
    size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0)
        return false;
    rest = line.substr(n);
    return true;
}

}  // namespace

InstallReport read_install_report(const std::string& path) {
    const std::string text = read_text(path);
    InstallReport report;
    std::map<std::string, uint32_t> crcs;
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string rest;
        bool ok = true;
        if (starts(line, "created=", rest) || starts(line, "overwritten=", rest)) {
            ReportEntry e;
            e.created = line[0] == 'c';
            if (!rest.empty() && rest.back() == '\\') {
                e.folder = true;
                e.path = rest.substr(0, rest.size() - 1);
                // The backslash is put back for the test, as "C:\KESTRANE" is kept without it. A
                // bare root is refused: "C:\" leaves "C:", two characters long.
                ok = is_dos_path(e.path + "\\") && e.path.size() > 2;
            } else {
                ok = path_and_number(rest, 10, e.path, e.size);
            }
            if (ok)
                report.entries.push_back(e);
        } else if (starts(line, "drive=", rest)) {
            // For "C: /home/user/dos-c" the first two characters are the drive, the third the
            // blank, and the rest the host folder. The length is tested first, so rest[2] exists
            // and the folder is not empty.
            ok = rest.size() > 3 && is_dos_path(rest.substr(0, 2) + "\\") && rest[2] == ' ';
            if (ok)
                report.drives[ascii_upper(rest[0])] = rest.substr(3);
        } else if (starts(line, "crc=", rest)) {
            std::string file;
            uint64_t crc = 0;
            ok = path_and_number(rest, 16, file, crc) && crc <= 0xFFFFFFFFu;
            if (ok)
                crcs[file] = static_cast<uint32_t>(crc);
        }
        if (!ok)
            throw FormatError("line " + std::to_string(number) + " is not a line of an exit report: \"" + line + "\"");
    }
    // Paths must match exactly, letter case included. An entry with no crc= line keeps has_crc
    // false, which tells it from a file whose CRC is 0.
    for (ReportEntry& e : report.entries)
        if (auto at = crcs.find(e.path); at != crcs.end() && !e.folder) {
            e.has_crc = true;
            e.crc = at->second;
        }
    return report;
}

}  // namespace cmp
