#include "check_cd.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "cmp_reader.h"
#include "installer_builds.h"

namespace fs = std::filesystem;

namespace cmp {

namespace {

struct Language {
    char letter;
    const char* name;
};

// The languages each build can unpack, by their archive letters.
// `installer` is the internal name in the version block of that build's
// INSTALL.EXE.
struct CdBuild {
    const char* name;
    const char* title;
    const char* installer;
    std::vector<Language> languages;
};

const CdBuild cd_builds[] = {KT_CD_BUILDS};

// The autorun's internal name in its version block.
constexpr const char* AUTORUN_NAME = "Autorun";

const char* const size_names[] = {"Minimum", "Normal", "Large"};

// What the autorun starts and opens, and the file that makes Windows start it.
const char* const autorun_files[] = {"AUTORUN.EXE", "AUTORUN.INF", "INSTALL.EXE", "README.TXT", "UPDATES.TXT"};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The folder's names as a CD drive reads them, whatever their case; a name
// that two entries share that way is kept as a clash.
struct Listing {
    std::map<std::string, std::vector<fs::path>> by_name;
};

Listing list_folder(const fs::path& folder) {
    Listing l;
    for (const auto& e : fs::directory_iterator(folder))
        l.by_name[upper(e.path().filename().string())].push_back(e.path());
    return l;
}

struct Report {
    std::vector<std::string> missing;
    std::vector<std::string> broken;
};

// The one file of `name`, or an empty path after reporting why there is none.
fs::path find_one(const Listing& l, const std::string& name, const std::string& what, Report& r) {
    auto at = l.by_name.find(name);
    if (at == l.by_name.end()) {
        std::printf("  %-12s  MISSING%s\n", name.c_str(), what.c_str());
        r.missing.push_back(name);
        return {};
    }
    if (at->second.size() > 1) {
        std::printf("  %-12s  BROKEN: %zu files differ only in case, a CD holds one\n", name.c_str(),
                    at->second.size());
        r.broken.push_back(name);
        return {};
    }
    std::error_code ec;
    if (!fs::is_regular_file(at->second[0], ec)) {
        std::printf("  %-12s  BROKEN: %s is not a file\n", name.c_str(), at->second[0].string().c_str());
        r.broken.push_back(name);
        return {};
    }
    return at->second[0];
}

void check_archive(const Listing& l, const std::string& name, const std::string& what, Report& r) {
    fs::path path = find_one(l, name, what, r);
    if (path.empty())
        return;
    try {
        FileSink nothing;
        auto source = open_file_source(path.string());
        ArchiveInfo info = read_archive(*source, nothing);
        std::printf("  %-12s  OK, %llu files, %llu bytes\n", name.c_str(),
                    static_cast<unsigned long long>(info.entry_count),
                    static_cast<unsigned long long>(info.unpacked_total));
    } catch (const FormatError& f) {
        std::printf("  %-12s  BROKEN: %s: %s\n", name.c_str(), path.string().c_str(), f.what());
        r.broken.push_back(name);
    }
}

// Windows starts the autorun from the [autorun] section's open= line.
bool starts_autorun(const fs::path& inf) {
    std::ifstream in(inf, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        line = upper(line);
        if (!line.empty() && line[0] == '[')
            section = line;
        else if (section == "[AUTORUN]" && (line == "OPEN=AUTORUN.EXE" || line == "OPEN=\\AUTORUN.EXE"))
            return true;
    }
    return false;
}

std::string utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii)
        s += {c, '\0'};
    return s;
}

// The InternalName of a Windows program's version block (UTF-16, padded to
// four bytes), or an empty string when it has none.
std::string internal_name(const std::string& program) {
    const std::string key = utf16("InternalName") + std::string(2, '\0');
    size_t at = program.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    while (at + 1 < program.size() && program[at] == 0 && program[at + 1] == 0)
        at += 2;
    std::string name;
    for (; at + 1 < program.size() && (program[at] != 0 || program[at + 1] != 0); at += 2)
        name += program[at + 1] == 0 ? program[at] : '?';
    return name;
}

bool same_name(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Why a Windows program is not the one its name on the CD says, or "".
std::string program_problem(const fs::path& path, const std::string& name, const CdBuild& build) {
    std::ifstream in(path, std::ios::binary);
    std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (program.compare(0, 2, "MZ") != 0)
        return "not a Windows program (it does not begin with MZ)";
    std::string inside = internal_name(program);
    if (inside.empty())
        return {};
    if (name == "AUTORUN.EXE" && !same_name(inside, AUTORUN_NAME))
        return "the program \"" + inside + "\", not the autorun";
    if (name == "INSTALL.EXE" && !same_name(inside, build.installer)) {
        for (const CdBuild& other : cd_builds)
            if (same_name(inside, other.installer))
                return "the installer of " + std::string(other.title) + " (" + other.installer + "), not of " +
                       build.title;
        return "the program \"" + inside + "\", not the installer of " + std::string(build.title);
    }
    return {};
}

void check_autorun_file(const Listing& l, const std::string& name, const CdBuild& build, Report& r) {
    fs::path path = find_one(l, name, "", r);
    if (path.empty())
        return;
    std::error_code ec;
    std::string problem;
    if (fs::file_size(path, ec) == 0)
        problem = "empty";
    else if (name == "AUTORUN.INF" && !starts_autorun(path))
        problem = "has no [autorun] line open=AUTORUN.EXE";
    else if (name == "AUTORUN.EXE" || name == "INSTALL.EXE")
        problem = program_problem(path, name, build);
    if (!problem.empty()) {
        std::printf("  %-12s  BROKEN: %s: %s\n", name.c_str(), path.string().c_str(), problem.c_str());
        r.broken.push_back(name);
    } else {
        std::printf("  %-12s  OK\n", name.c_str());
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

int check_cd_command(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return -1;
    const fs::path folder = args[0];
    const CdBuild* build = nullptr;
    for (const CdBuild& b : cd_builds)
        if (args[1] == b.name)
            build = &b;
    if (build == nullptr) {
        std::fprintf(stderr, "cmptool: check-cd: the build is " KT_BUILD_NAMES ", not \"%s\"\n", args[1].c_str());
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "cmptool: %s: not a folder\n", folder.string().c_str());
        return 1;
    }
    Listing l = list_folder(folder);
    Report r;
    std::printf("%s, a CD for %s:\n", folder.string().c_str(), build->title);
    for (const Language& language : build->languages)
        for (int size = 0; size < 3; ++size) {
            std::string name = std::string("KESTR_") + language.letter + static_cast<char>('1' + size) + ".CMP";
            check_archive(l, name, std::string(" (") + language.name + ", " + size_names[size] + ")", r);
        }
    for (const char* name : autorun_files)
        check_autorun_file(l, name, *build, r);
    if (r.missing.empty() && r.broken.empty()) {
        std::printf("%s: complete for %s\n", folder.string().c_str(), build->title);
        return 0;
    }
    std::string what;
    if (!r.missing.empty())
        what += "missing " + joined(r.missing);
    if (!r.broken.empty())
        what += (what.empty() ? "" : "; ") + std::string("broken ") + joined(r.broken);
    std::fprintf(stderr, "cmptool: %s: not complete for %s: %s\n", folder.string().c_str(), build->title,
                 what.c_str());
    return 1;
}

}  // namespace cmp
