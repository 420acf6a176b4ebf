/*
 * Makes archive names from host paths and judges them. stored_name_of converts a relative path,
 * name_problem then looks for what DOS or the installer would refuse, and the 8.3 tests tell
 * whether each part has the short form. NameTree remembers the names added so far, to find one
 * used both as a file and as a folder. Reasons are returned as text, with an empty string for no
 * problem.
 */
#include "pack_names.h"

#include <cstdio>
#include <cstring>

#include "extract/archive_format.h"
#include "installer_builds.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos_names.h"

namespace cmp {

namespace {

std::string hex(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    return text;
}

std::string part_problem(const std::string& part) {
    if (part.empty() || part == "." || part == "..")
        return "\"" + part + "\" cannot be a folder or file name";
    for (char ch : part) {
        auto c = static_cast<unsigned char>(ch);
        // Tested before the other characters so that the message shows a number, such as 0x09 for
        // a tab, rather than an unprintable character.
        if (c < 0x20 || c == 0x7F)
            return "the control character " + hex(c) + " is refused by DOS";
        if (!kt::valid_dos_characters(std::string(1, ch), false))
            return std::string("'") + ch + "' is a character DOS refuses in file names";
    }
    if (is_dos_device_name(part.data(), static_cast<int>(part.size())))
        return "\"" + part + "\" names a DOS device";
    return {};
}

}  // namespace

std::string stored_name_of(const std::filesystem::path& relative, std::string* problem) {
    std::string name;
    for (const auto& part : relative) {
        std::string host = part.string();
        std::string dos = kt::utf8_to_cp437(host);
        // Converting there and back shows whether anything was lost. It must come before the
        // upper-casing, or every name with a small letter would fail.
        if (kt::cp437_to_utf8(dos) != host) {
            *problem = "\"" + host + "\" has characters that code page 437, the installer's, cannot write";
            return {};
        }
        if (!name.empty())
            name += '\\';
        // A '\' inside a host name would read as a separator: keep it, so
        // that name_problem refuses it.
        name += kt::ascii_upper(dos);
    }
    return name;
}

std::string name_problem(const std::string& name) {
    size_t start = 0;
    for (;;) {
        size_t end = name.find('\\', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string problem = part_problem(part);
        if (!problem.empty())
            return problem;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The 1 is the backslash between folder and name: an 11-character folder and a 12-character
    // name make 24.
    size_t path = std::strlen(DEFAULT_INSTALL_DIR) + 1 + name.size();
    if (path > static_cast<size_t>(OUTPUT_PATH_MAX))
        return "too long: under the default folder " + std::string(DEFAULT_INSTALL_DIR) + " the output path would be " +
               std::to_string(path) + " characters long; the installer takes at most " +
               std::to_string(OUTPUT_PATH_MAX);
    // Comes last, because the tests above can give a more exact reason.
    if (!entry_name_safe(name.c_str()))
        return "the installer's name check refuses it";
    return {};
}

bool is_8_3_name(const std::string& part) {
    size_t dot = part.find('.');
    size_t base = dot == std::string::npos ? part.size() : dot;
    size_t extension = dot == std::string::npos ? 0 : part.size() - dot - 1;
    // A dot needs an extension after it and no second dot: "README" passes, "README." and "A.B.C"
    // do not. ".TXT" fails below, with a base of 0.
    bool one_dot = dot == std::string::npos || (extension > 0 && part.find('.', dot + 1) == std::string::npos);
    return base >= 1 && base <= 8 && extension <= 3 && one_dot && part.find(' ') == std::string::npos;
}

bool is_8_3_path(const std::string& name) {
    for (size_t start = 0;;) {
        size_t end = name.find('\\', start);
        if (!is_8_3_name(name.substr(start, end == std::string::npos ? end : end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Returns the part of the name that clashes, or an empty string. After "DATA", adding "DATA\A.DAT"
// returns "DATA", and so does the opposite order. The key replaces character for character, so a
// cut found in it also fits the caller's spelling.
std::string NameTree::add(const std::string& name) {
    std::string key;
    for (char c : name)
        key += c == '/' ? '\\' : ascii_upper(c);
    for (size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1)) {
        std::string folder = key.substr(0, cut);
        if (files_.count(folder))
            return name.substr(0, cut);
        folders_.insert(folder);
    }
    if (folders_.count(key))
        return name;
    files_.insert(key);
    return {};
}

bool archive_name_looked_for(const std::string& file_name) {
    std::string n = kt::ascii_upper(file_name);
    // "KESTR_E2.CMP" has its letter at 6 and its digit at 7; the length test first makes both
    // indexes valid. strchr also finds the terminating zero, hence the test that n[6] is not 0.
    return n.size() == 12 && n.rfind("KESTR_", 0) == 0 && std::strchr(KT_ARCHIVE_LETTERS, n[6]) != nullptr && n[6] != 0 &&
           n[7] >= '1' && n[7] <= '3' && n.compare(8, 4, ".CMP") == 0;
}

}  // namespace cmp
