#include "check_cd.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "cd_builds.h"
#include "cd_drive.h"
#include "cmp_reader.h"
#include "extract/archive_format.h"
#include "file_checks.h"
#include "pack_names.h"
#include "platform/dos/dos_names.h"

namespace cmp {

namespace {

// The autorun's internal name in its version block.
constexpr const char* AUTORUN_NAME = "Autorun";

// What the autorun starts and opens, and the file that makes Windows start it.
const char* const autorun_files[] = {"AUTORUN.EXE", "AUTORUN.INF", "INSTALL.EXE", "README.TXT", "UPDATES.TXT"};

// The CD's root names as its drive reads them, whatever their case; a name
// that two entries share that way is kept as a clash.
struct Listing {
    std::map<std::string, std::vector<std::string>> by_name;  // upper case -> the host's spellings
    bool has(const std::string& name) const { return by_name.count(name) != 0; }
};

Listing list_root(CdDrive& cd) {
    Listing l;
    for (const std::string& name : cd.root_names())
        l.by_name[kt::ascii_upper(name)].push_back(name);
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

// The one file of `name` (its host spelling), or "" after reporting why
// there is none.
std::string find_one(const Listing& l, const std::string& name, const std::string& what, Report& r) {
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
std::unique_ptr<Source> open_on_cd(CdDrive& cd, const std::string& host_name, const std::string& name) {
    try {
        return cd.open(name);
    } catch (const FormatError& f) {
        std::string kind = not_regular(cd.host_path(host_name));
        if (kind == "a symbolic link")
            kind += ", which the installer's CD drive never follows";
        throw FormatError((kind.empty() ? std::string() : kind + ": ") + f.what());
    }
}

// Every name the archive's files get, as the installer would meet it: a
// name DOS refuses, or a file where a folder must be made, stops it; a name
// that is not 8.3 is refused here, though the installer would make it.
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
        // DOS of the day could not hold a longer name; the installer makes
        // it all the same, upper case, on the host.
        if (!is_8_3_path(e.name))
            throw FormatError("entry \"" + e.name + "\" is not an 8.3 DOS name: the installer would make " +
                              kt::ascii_upper(e.name));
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

// The distance between two names in edits of one character (a change, an
// insertion, a deletion, two neighbours swapped).
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string base_of(const std::string& name) { return name.substr(0, name.find('.')); }

// A name a publisher likely meant as the archive's: a slip of a character or
// two, the archive's name with more after it, or its base with another
// extension.
bool near_name(const std::string& stray, const std::string& archive) {
    return edit_distance(stray, archive) <= 2 || stray.rfind(archive, 0) == 0 || base_of(stray) == base_of(archive);
}

// The root's names that no build looks for but that lie near one of this
// build's archive names, by the archive they are nearest.
std::map<std::string, std::vector<std::string>> strays_by_archive(const Listing& l, const CdBuild& build) {
    std::map<std::string, std::vector<std::string>> strays;
    for (const auto& entry : l.by_name) {
        const std::string& name = entry.first;
        if (archive_name_looked_for(name) ||
            std::find_if(std::begin(autorun_files), std::end(autorun_files),
                         [&](const char* f) { return name == f; }) != std::end(autorun_files))
            continue;
        std::string nearest;
        size_t best = SIZE_MAX;
        for (const Language& language : build.languages)
            for (int size = 0; size < 3; ++size) {
                std::string archive = archive_name(language.letter, size);
                size_t distance = edit_distance(name, archive);
                if (near_name(name, archive) && distance < best) {
                    best = distance;
                    nearest = archive;
                }
            }
        if (!nearest.empty())
            strays[nearest].insert(strays[nearest].end(), entry.second.begin(), entry.second.end());
    }
    return strays;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::string never_looked_for(const std::vector<std::string>& strays) {
    return joined(strays) + (strays.size() == 1 ? " is there, a name" : " are there, names") +
           " the installer never looks for";
}

void check_archive(CdDrive& cd, const Listing& l, const std::string& name, int size, std::string what,
                   const std::vector<std::string>& strays, Report& r) {
    if (!strays.empty() && !l.has(name))
        what += "; " + never_looked_for(strays);
    std::string host_name = find_one(l, name, what, r);
    if (!host_name.empty()) {
        try {
            auto source = open_on_cd(cd, host_name, name);
            InstallerNames names;
            ArchiveInfo info = read_archive(*source, names);
            if (std::string problem = too_big(info, size); !problem.empty())
                throw FormatError(problem);
            std::printf("  %-12s  OK, %llu files, %llu bytes\n", name.c_str(),
                        static_cast<unsigned long long>(info.entry_count),
                        static_cast<unsigned long long>(info.unpacked_total));
        } catch (const FormatError& f) {
            broken(name, cd.host_path(host_name) + ": " + f.what(), r);
        }
    }
    if (l.has(name))
        for (const std::string& stray : strays)
            std::printf("  %-12s  STRAY: near %s, a name the installer never looks for\n", stray.c_str(),
                        name.c_str());
}

// When the CD holds none of this build's archives: the build whose
// archives it does hold, on one line.
void name_other_build(const Listing& l, const CdBuild& build, const std::string& cd_path) {
    for (const Language& language : build.languages)
        for (int size = 0; size < 3; ++size)
            if (l.has(archive_name(language.letter, size)))
                return;
    for (const CdBuild& other : cd_builds) {
        if (&other == &build)
            continue;
        size_t held = 0;
        for (const Language& language : other.languages)
            for (int size = 0; size < 3; ++size)
                held += l.has(archive_name(language.letter, size));
        size_t all = other.languages.size() * 3;
        std::string count = held == all ? "all " + std::to_string(all) + " of that build's archives"
                                        : std::to_string(held) + " of that build's " + std::to_string(all) + " archives";
        if (held > 0)
            std::printf("  this is %s's CD, not one for %s: it holds %s (cmptool check-cd %s %s checks it)\n",
                        other.title, build.title, count.c_str(), cd_path.c_str(), other.name);
    }
}

// A file small enough to hold whole (the autorun's), read through the CD
// drive.
std::string read_whole(CdDrive& cd, const std::string& host_name, const std::string& name) {
    auto source = open_on_cd(cd, host_name, name);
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
    std::string host_name = find_one(l, name, "", r);
    if (host_name.empty())
        return;
    std::string problem;
    try {
        problem = autorun_file_problem(read_whole(cd, host_name, name), name, build);
    } catch (const FormatError& f) {
        problem = f.what();
    }
    if (!problem.empty())
        broken(name, cd.host_path(host_name) + ": " + problem, r);
    else
        std::printf("  %-12s  OK\n", name.c_str());
}

}  // namespace

int check_cd_command(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return -1;
    const std::string& cd_path = args[0];
    const CdBuild* build = nullptr;
    for (const CdBuild& b : cd_builds)
        if (args[1] == b.name)
            build = &b;
    if (build == nullptr) {
        std::fprintf(stderr, "cmptool: check-cd: the build is " KT_BUILD_NAMES ", not \"%s\"\n", args[1].c_str());
        return 2;
    }
    std::unique_ptr<CdDrive> cd;
    Listing l;
    try {
        cd = std::make_unique<CdDrive>(cd_path);
        l = list_root(*cd);
    } catch (const FormatError& f) {
        std::fprintf(stderr, "cmptool: %s: %s\n", cd_path.c_str(), cd ? f.what() : not_a_cd_text().c_str());
        return 1;
    }
    Report r;
    std::printf("%s, a CD for %s:\n", cd_path.c_str(), build->title);
    name_other_build(l, *build, cd_path);
    auto strays = strays_by_archive(l, *build);
    for (const Language& language : build->languages)
        for (int size = 0; size < 3; ++size) {
            std::string name = archive_name(language.letter, size);
            check_archive(*cd, l, name, size, std::string(" (") + language.name + ", " + size_names[size] + ")",
                          strays[name], r);
        }
    for (const char* name : autorun_files)
        check_autorun_file(*cd, l, name, *build, r);
    if (r.missing.empty() && r.broken.empty()) {
        std::printf("%s: complete for %s\n", cd_path.c_str(), build->title);
        return 0;
    }
    std::string what;
    if (!r.missing.empty())
        what += "missing " + joined(r.missing);
    if (!r.broken.empty())
        what += (what.empty() ? "" : "; ") + std::string("broken ") + joined(r.broken);
    std::fflush(stdout);  // the list first, where both go to one place
    std::fprintf(stderr, "cmptool: %s: not complete for %s: %s\n", cd_path.c_str(), build->title, what.c_str());
    return 1;
}

}  // namespace cmp
