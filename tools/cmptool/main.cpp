// cmptool: makes, lists, tests and unpacks the CD's .CMP archives.
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "check_cd.h"
#include "cmp_archive.h"
#include "cmp_reader.h"
#include "installer_builds.h"
#include "pack_command.h"
#include "platform/dos/cp437.h"
#include "tool_output.h"
#include "unpack_files.h"

namespace fs = std::filesystem;

namespace {

using cmp::ToolError;

const char usage[] =
    "Usage: cmptool pack [--level N] FOLDER ARCHIVE   pack every file under FOLDER\n"
    "  or:  cmptool list ARCHIVE                      name, size and CRC of each entry\n"
    "  or:  cmptool test ARCHIVE                      decode everything, check every CRC\n"
    "  or:  cmptool unpack ARCHIVE FOLDER             write the files as the installer does\n"
    "  or:  cmptool check-cd FOLDER BUILD             is FOLDER a complete CD for BUILD (" KT_BUILD_NAMES
    ")\n"
    "  or:  cmptool --help\n"
    "\n"
    "Names are stored relative to FOLDER in code page 437, upper case, with '\\'\n"
    "between levels, in sorted order; a name the installer would refuse stops the\n"
    "pack before anything is written, with the reason, and a name that is not an\n"
    "8.3 DOS name, or a folder with no file in it (left out), is warned of. A link\n"
    "to a file is packed as that file; a link to a folder is refused, never\n"
    "followed. ARCHIVE is made new or replaces a regular file, nothing else. Files\n"
    "whose extension begins with V are stored through the inverse running sum. The\n"
    "level is 1 to 12 (default 7): higher packs smaller and slower, 10 to 12 much\n"
    "slower.\n"
    "list, test, unpack and check-cd read through the installer's own unpacking\n"
    "driver and checks, and take only regular files. unpack follows no symbolic\n"
    "link inside FOLDER and changes nothing there unless the whole archive checks\n"
    "out.\n"
    "check-cd reads FOLDER as the installer's CD-ROM drive does (names whatever\n"
    "their case, no link followed) and looks for every archive the build's\n"
    "languages and sizes need; each must decode, hold no name the installer would\n"
    "refuse and unpack to no more than its size's figure (3,072K, 8,192K, 21,504K\n"
    "for the digits 1, 2, 3). It looks for AUTORUN.EXE, AUTORUN.INF (with\n"
    "open=AUTORUN.EXE), INSTALL.EXE, README.TXT and UPDATES.TXT too; the two\n"
    "programs must be Windows programs, and where their version block names them,\n"
    "the autorun and that build's installer. It names everything missing or broken\n"
    "and exits 1 unless the CD is complete.\n"
    "Exit status: 0 on success, 1 on any fault (the message names the file), 2 on\n"
    "a usage error.\n";

cmp::ArchiveInfo read_checked(const fs::path& archive, cmp::FileSink& sink, bool keep_entries) {
    try {
        auto source = cmp::open_file_source(archive.string());
        cmp::ReadOptions options;
        options.keep_entries = keep_entries;
        options.progress = [](uint64_t d, uint64_t t) { cmp::show_progress("decoding", d, t); };
        return cmp::read_archive(*source, sink, options);
    } catch (const cmp::OutputError& f) {
        throw ToolError{f.what()};
    } catch (const cmp::FormatError& f) {
        if (cmp::on_terminal())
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

// One row per command: its name, how many arguments it takes (-1: it
// checks them itself and answers -1 when they are wrong) and its runner.
struct Command {
    const char* name;
    int arguments;
    int (*run)(const std::vector<std::string>& args);
};

const Command commands[] = {
    {"pack", -1, cmp::pack_command},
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
