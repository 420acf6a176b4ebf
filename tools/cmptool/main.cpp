// cmptool: makes, lists, tests and unpacks the CD's .CMP archives.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "check_cd.h"
#include "cmp_archive.h"
#include "cmp_reader.h"
#include "installer_builds.h"
#include "pack_names.h"
#include "platform/cp437.h"
#include "unpack_files.h"

namespace fs = std::filesystem;

namespace {

// The best ratio that still packs a game's files at 20 MB/s or more
// (bench/peers' payload: level 7 at 35 MB/s, level 8 at 19).
constexpr int DEFAULT_LEVEL = 7;

const char usage[] =
    "usage: cmptool pack [--level N] FOLDER ARCHIVE   pack every file under FOLDER\n"
    "       cmptool list ARCHIVE                      name, size and CRC of each entry\n"
    "       cmptool test ARCHIVE                      decode everything, check every CRC\n"
    "       cmptool unpack ARCHIVE FOLDER             write the files as the installer does\n"
    "       cmptool check-cd FOLDER BUILD             is FOLDER a complete CD for BUILD (" KT_BUILD_NAMES
    ")\n"
    "       cmptool --help\n"
    "\n"
    "Names are stored relative to FOLDER in code page 437, upper case, with '\\'\n"
    "between levels, in sorted order; a name the installer would refuse stops the\n"
    "pack before anything is written, with the reason. A link to a file is packed\n"
    "as that file; a link to a folder is refused, never followed. Files whose\n"
    "extension begins with V are stored through the inverse running sum. The level\n"
    "is 1 to 12 (default 7): higher packs smaller and slower, 10 to 12 much slower.\n"
    "unpack follows no symbolic link inside FOLDER and changes nothing there unless\n"
    "the whole archive checks out.\n"
    "check-cd looks, ignoring case as a CD drive does, for every archive the\n"
    "build's languages and sizes need, decodes each, and for AUTORUN.EXE,\n"
    "AUTORUN.INF (with open=AUTORUN.EXE), INSTALL.EXE, README.TXT and UPDATES.TXT;\n"
    "the two programs must be Windows programs, and where their version block\n"
    "names them, the autorun and that build's installer. It names everything\n"
    "missing or broken and exits 1 unless the CD is complete.\n"
    "Exit status: 0 on success, 1 on any fault (the message names the file), 2 on\n"
    "a usage error.\n";

struct ToolError {
    std::string text;
};

bool on_terminal() { return isatty(STDERR_FILENO) != 0; }

void show_progress(const char* what, uint64_t done, uint64_t total) {
    if (!on_terminal() || total == 0)
        return;
    std::fprintf(stderr, "\r%s %3u%%", what, static_cast<unsigned>(done * 100 / total));
    if (done >= total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

cmp::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError{path.string() + ": cannot open: " + std::strerror(errno)};
    cmp::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError{path.string() + ": read error"};
    return bytes;
}

// Written beside its final place and renamed there: a failed write leaves
// any older archive of that name as it was.
void write_archive(const fs::path& path, const cmp::Bytes& bytes) {
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            throw ToolError{path.string() + ": cannot write: " + std::strerror(errno)};
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw ToolError{path.string() + ": cannot write: " + ec.message()};
    }
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Every file to pack under its stored name; every refusal, each with its
// reason, before anything is read or written.
std::map<std::string, fs::path> files_to_pack(const fs::path& folder, const fs::path& archive) {
    std::map<std::string, fs::path> files;  // sorted by stored name: a stable order
    std::vector<std::string> refusals;
    fs::path part = archive;
    part += ".part";
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const fs::path& p = e.path();
        if (e.is_symlink()) {
            std::error_code ec;
            fs::file_status target = fs::status(p, ec);
            if (fs::is_directory(target)) {
                refusals.push_back(p.string() + ": a symbolic link to a folder: refused, not followed");
                continue;
            }
            if (!fs::is_regular_file(target)) {
                refusals.push_back(p.string() + ": a symbolic link that leads to no file");
                continue;
            }
        } else if (e.is_directory()) {
            continue;
        }
        if (same_file(p, archive) || same_file(p, part)) {
            std::fprintf(stderr, "cmptool: %s: left out: it is the archive being written\n", p.string().c_str());
            continue;
        }
        if (!e.is_regular_file()) {
            refusals.push_back(p.string() + ": not a regular file");
            continue;
        }
        std::string problem;
        std::string name = cmp::stored_name_of(fs::relative(p, folder), &problem);
        if (problem.empty())
            problem = cmp::name_problem(name);
        if (!problem.empty()) {
            refusals.push_back(p.string() + ": " +
                               (name.empty() ? std::string("this name") : "the name \"" + name + "\"") +
                               " would be refused by the installer: " + problem);
            continue;
        }
        auto [at, fresh] = files.emplace(name, p);
        if (!fresh)
            refusals.push_back(p.string() + ": upper case makes its name \"" + name + "\" clash with " +
                               at->second.string());
    }
    // Upper case can also make a file's name the name of another's folder.
    for (const auto& [name, path] : files)
        for (size_t cut = name.find('\\'); cut != std::string::npos; cut = name.find('\\', cut + 1))
            if (auto file = files.find(name.substr(0, cut)); file != files.end())
                refusals.push_back(path.string() + ": upper case makes its folder \"" + file->first +
                                   "\" the name of the file " + file->second.string());
    if (!refusals.empty()) {
        for (size_t i = 0; i + 1 < refusals.size(); ++i)
            std::fprintf(stderr, "cmptool: %s\n", refusals[i].c_str());
        throw ToolError{refusals.back() + (refusals.size() > 1 ? " (" + std::to_string(refusals.size()) +
                                                                     " refusals; nothing written)"
                                                               : " (nothing written)")};
    }
    return files;
}

int pack(const fs::path& folder, const fs::path& archive, int level) {
    if (!fs::is_directory(folder))
        throw ToolError{folder.string() + ": not a folder"};
    std::map<std::string, fs::path> files = files_to_pack(folder, archive);
    if (!cmp::archive_name_looked_for(archive.filename().string()))
        std::fprintf(stderr,
                     "cmptool: warning: %s: the installer never looks for an archive of this name "
                     "(KESTR_, a language letter E F G S I or D, a size digit 1 to 3, .CMP)\n",
                     archive.string().c_str());
    std::vector<cmp::Entry> entries;
    uint64_t n = 0, bytes_in = 0;
    for (const auto& [name, path] : files) {
        entries.push_back({name, read_file(path)});
        bytes_in += entries.back().data.size();
        show_progress("reading", ++n, files.size());
    }
    cmp::Bytes bytes;
    try {
        bytes = cmp::build_archive(entries, level, cmp::Packer::libdeflate);
    } catch (const cmp::FormatError& f) {
        throw ToolError{folder.string() + ": " + f.what()};
    }
    write_archive(archive, bytes);
    double ratio = bytes_in ? 100.0 * static_cast<double>(bytes.size()) / static_cast<double>(bytes_in) : 0.0;
    std::printf("%s: %zu files, %llu bytes packed into %zu bytes (%.1f%%)\n", archive.string().c_str(),
                entries.size(), static_cast<unsigned long long>(bytes_in), bytes.size(), ratio);
    return 0;
}

cmp::ArchiveInfo read_checked(const fs::path& archive, cmp::FileSink& sink, bool keep_entries) {
    try {
        auto source = cmp::open_file_source(archive.string());
        cmp::ReadOptions options;
        options.keep_entries = keep_entries;
        options.progress = [](uint64_t d, uint64_t t) { show_progress("decoding", d, t); };
        return cmp::read_archive(*source, sink, options);
    } catch (const cmp::OutputError& f) {
        throw ToolError{f.what()};
    } catch (const cmp::FormatError& f) {
        if (on_terminal())
            std::fputc('\n', stderr);
        throw ToolError{archive.string() + ": " + f.what()};
    }
}

int list(const std::vector<std::string>& args) {
    cmp::FileSink nothing;
    cmp::ArchiveInfo info = read_checked(args[0], nothing, true);
    std::printf("%10s  %-8s  %s\n", "size", "crc", "name");
    for (const auto& e : info.entries)
        std::printf("%10u  %08X  %s\n", e.size, e.crc, kt::cp437_to_utf8(e.name).c_str());
    std::printf("%zu files, %llu bytes unpacked, %u bytes packed, directory %u bytes\n", info.entries.size(),
                static_cast<unsigned long long>(info.unpacked_total), info.packed_size, info.dir_size);
    return 0;
}

int test(const std::vector<std::string>& args) {
    cmp::FileSink nothing;
    cmp::ArchiveInfo info = read_checked(args[0], nothing, false);
    std::printf("%s: OK, %llu files, %llu bytes\n", args[0].c_str(), static_cast<unsigned long long>(info.entry_count),
                static_cast<unsigned long long>(info.unpacked_total));
    return 0;
}

int unpack(const std::vector<std::string>& args) {
    size_t written = 0;
    {
        std::unique_ptr<cmp::FolderWriter> writer;
        try {
            writer = std::make_unique<cmp::FolderWriter>(args[1]);
        } catch (const cmp::FormatError& f) {
            throw ToolError{f.what()};
        }
        read_checked(args[0], *writer, false);
        try {
            written = writer->commit();
        } catch (const cmp::FormatError& f) {
            throw ToolError{f.what()};
        }
    }
    std::printf("%s: %zu files written to %s\n", args[0].c_str(), written, args[1].c_str());
    return 0;
}

int pack_command(const std::vector<std::string>& args) {
    int level = DEFAULT_LEVEL;
    size_t at = 0;
    if (args.size() >= 2 && args[0] == "--level") {
        const std::string& v = args[1];
        bool digits = !v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos;
        level = digits ? std::stoi(v) : 0;
        if (level < 1 || level > cmp::BEST_LEVEL_MAX) {
            std::fprintf(stderr, "cmptool: --level takes 1 to %d, not \"%s\"\n", cmp::BEST_LEVEL_MAX, v.c_str());
            return 2;
        }
        at = 2;
    }
    if (args.size() != at + 2)
        return -1;
    return pack(args[at], args[at + 1], level);
}

// One row per command: its name, how many arguments it takes (-1: it
// checks them itself and answers -1 when they are wrong) and its runner.
struct Command {
    const char* name;
    int arguments;
    int (*run)(const std::vector<std::string>& args);
};

const Command commands[] = {
    {"pack", -1, pack_command},
    {"list", 1, list},
    {"test", 1, test},
    {"unpack", 2, unpack},
    {"check-cd", -1, cmp::check_cd_command},
};

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    std::string name = args[0];
    args.erase(args.begin());
    for (const Command& c : commands) {
        if (name != c.name || (c.arguments >= 0 && args.size() != static_cast<size_t>(c.arguments)))
            continue;
        int status = c.run(args);
        if (status >= 0)
            return status;
    }
    std::fprintf(stderr, "cmptool: bad command line\n%s", usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const ToolError& e) {
        std::fprintf(stderr, "cmptool: %s\n", e.text.c_str());
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "cmptool: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "cmptool: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cmptool: %s\n", e.what());
    }
    return 1;
}
