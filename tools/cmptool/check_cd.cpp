#include "check_cd.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "cd_drive.h"
#include "cmp_reader.h"
#include "extract/archive_format.h"
#include "file_checks.h"
#include "installer_builds.h"
#include "pack_names.h"
#include "platform/dos/dos_names.h"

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

// The folder's names as a CD drive reads them, whatever their case; a name
// that two entries share that way is kept as a clash.
struct Listing {
    std::map<std::string, std::vector<fs::path>> by_name;
};

Listing list_folder(const fs::path& folder) {
    Listing l;
    for (const auto& e : fs::directory_iterator(folder))
        l.by_name[kt::ascii_upper(e.path().filename().string())].push_back(e.path());
    return l;
}

struct Report {
    std::vector<std::string> missing;
    std::vector<std::string> broken;
};

void broken(const std::string& name, const std::string& why, Report& r) {
    std::printf("  %-12s  BROKEN: %s\n", name.c_str(), why.c_str());
    r.broken.push_back(name);
}

// The one file of `name`, or an empty path after reporting why there is none.
fs::path find_one(const Listing& l, const std::string& name, const std::string& what, Report& r) {
    auto at = l.by_name.find(name);
    if (at == l.by_name.end()) {
        std::printf("  %-12s  MISSING%s\n", name.c_str(), what.c_str());
        r.missing.push_back(name);
        return {};
    }
    if (at->second.size() > 1) {
        broken(name, std::to_string(at->second.size()) + " files differ only in case, a CD holds one", r);
        return {};
    }
    return at->second[0];
}

// The file's bytes as the installer's CD drive reads them; a fault says what
// the host holds there when it is no regular file.
std::unique_ptr<Source> open_on_cd(CdDrive& cd, const fs::path& path, const std::string& name) {
    try {
        return cd.open(name);
    } catch (const FormatError& f) {
        std::string kind = not_regular(path.string());
        if (kind == "a symbolic link")
            kind += ", which the installer's CD drive never follows";
        throw FormatError((kind.empty() ? std::string() : kind + ": ") + f.what());
    }
}

// Every name the archive's files get, as the installer would meet it: a
// name DOS refuses, or a file where a folder must be made, stops it.
struct InstallerNames : FileSink {
    NameTree tree;
    void begin(const ListedEntry& e) override {
        std::string problem = name_problem(e.name);
        if (problem.empty()) {
            std::string other = tree.add(e.name);
            if (!other.empty())
                problem = "\"" + other + "\" is both a file and a folder";
        }
        if (!problem.empty())
            throw FormatError("entry \"" + e.name + "\" would be refused by the installer: " + problem);
    }
};

std::string kib(uint32_t bytes) {
    std::string digits = std::to_string(bytes / 1024);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + "K";
}

// More than the size screen counted on fills the disk half way.
std::string too_big(const ArchiveInfo& info, int size) {
    uint32_t figure = INSTALL_SIZE_BYTES[size];
    if (info.unpacked_total <= figure)
        return {};
    return "unpacks to " + std::to_string(info.unpacked_total) + " bytes, more than the " + size_names[size] +
           " install's " + kib(figure) + " (" + std::to_string(figure) + " bytes) the installer counts on";
}

void check_archive(CdDrive& cd, const Listing& l, const std::string& name, int size, const std::string& what,
                   Report& r) {
    fs::path path = find_one(l, name, what, r);
    if (path.empty())
        return;
    try {
        auto source = open_on_cd(cd, path, name);
        InstallerNames names;
        ArchiveInfo info = read_archive(*source, names);
        if (std::string problem = too_big(info, size); !problem.empty())
            throw FormatError(problem);
        std::printf("  %-12s  OK, %llu files, %llu bytes\n", name.c_str(),
                    static_cast<unsigned long long>(info.entry_count),
                    static_cast<unsigned long long>(info.unpacked_total));
    } catch (const FormatError& f) {
        broken(name, path.string() + ": " + f.what(), r);
    }
}

// A file small enough to hold whole (the autorun's), read through the CD
// drive.
std::string read_whole(CdDrive& cd, const fs::path& path, const std::string& name) {
    auto source = open_on_cd(cd, path, name);
    std::string bytes;
    uint8_t block[8192];
    while (size_t n = source->read(block, sizeof block))
        bytes.append(reinterpret_cast<const char*>(block), n);
    return bytes;
}

// Windows starts the autorun from the [autorun] section's open= line.
bool starts_autorun(const std::string& inf) {
    std::string section;
    size_t start = 0;
    while (start < inf.size()) {
        size_t end = inf.find('\n', start);
        std::string line = inf.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? inf.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        line = kt::ascii_upper(line);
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

// Why a Windows program is not the one its name on the CD says, or "".
std::string program_problem(const std::string& program, const std::string& name, const CdBuild& build) {
    if (program.compare(0, 2, "MZ") != 0)
        return "not a Windows program (it does not begin with MZ)";
    std::string inside = internal_name(program);
    if (inside.empty())
        return {};
    if (name == "AUTORUN.EXE" && !kt::same_dos_name(inside, AUTORUN_NAME))
        return "the program \"" + inside + "\", not the autorun";
    if (name == "INSTALL.EXE" && !kt::same_dos_name(inside, build.installer)) {
        for (const CdBuild& other : cd_builds)
            if (kt::same_dos_name(inside, other.installer))
                return "the installer of " + std::string(other.title) + " (" + other.installer + "), not of " +
                       build.title;
        return "the program \"" + inside + "\", not the installer of " + std::string(build.title);
    }
    return {};
}

std::string autorun_file_problem(const std::string& bytes, const std::string& name, const CdBuild& build) {
    if (bytes.empty())
        return "empty";
    if (name == "AUTORUN.INF" && !starts_autorun(bytes))
        return "has no [autorun] line open=AUTORUN.EXE";
    if (name == "AUTORUN.EXE" || name == "INSTALL.EXE")
        return program_problem(bytes, name, build);
    return {};
}

void check_autorun_file(CdDrive& cd, const Listing& l, const std::string& name, const CdBuild& build, Report& r) {
    fs::path path = find_one(l, name, "", r);
    if (path.empty())
        return;
    std::string problem;
    try {
        problem = autorun_file_problem(read_whole(cd, path, name), name, build);
    } catch (const FormatError& f) {
        problem = f.what();
    }
    if (!problem.empty())
        broken(name, path.string() + ": " + problem, r);
    else
        std::printf("  %-12s  OK\n", name.c_str());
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
    std::unique_ptr<CdDrive> cd;
    try {
        cd = std::make_unique<CdDrive>(folder.string());
    } catch (const FormatError& f) {
        std::fprintf(stderr, "cmptool: %s: %s\n", folder.string().c_str(), f.what());
        return 1;
    }
    Report r;
    std::printf("%s, a CD for %s:\n", folder.string().c_str(), build->title);
    for (const Language& language : build->languages)
        for (int size = 0; size < 3; ++size) {
            std::string name = std::string("KESTR_") + language.letter + static_cast<char>('1' + size) + ".CMP";
            check_archive(*cd, l, name, size, std::string(" (") + language.name + ", " + size_names[size] + ")", r);
        }
    for (const char* name : autorun_files)
        check_autorun_file(*cd, l, name, *build, r);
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
