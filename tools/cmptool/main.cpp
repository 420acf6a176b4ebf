// cmptool: makes, lists, tests and unpacks the CD's .CMP archives, checks a
// CD, and checks and removes an installed game.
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
#include "uninstall_command.h"
#include "unpack_files.h"
#include "verify_command.h"

namespace fs = std::filesystem;

namespace {

using cmp::ToolError;

// KT_BUILD_NAMES is joined to the text at compile time, so it must be a string literal. The same
// text serves --help and follows the message for a bad command line. The exit statuses at its end
// are a promise kept by run and main together: change them in both places.
const char usage[] =
    "Usage: cmptool pack [--level N] FOLDER ARCHIVE   pack every file under FOLDER\n"
    "  or:  cmptool list ARCHIVE                      name, size and CRC of each entry\n"
    "  or:  cmptool test ARCHIVE                      decode everything, check every CRC\n"
    "  or:  cmptool unpack ARCHIVE FOLDER             write the files as the installer does\n"
    "  or:  cmptool check-cd CD BUILD                 is CD a complete CD for BUILD (" KT_BUILD_NAMES
    ")\n"
    "  or:  cmptool verify [--archive NAME] CD FOLDER is the game installed in FOLDER whole\n"
    "  or:  cmptool uninstall [--dry-run] REPORT      remove what the install's report lists\n"
    "  or:  cmptool --help | --version\n"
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
    "check-cd reads CD, a folder or an ISO 9660 image, as the installer's CD-ROM\n"
    "drive does (names whatever their case, no link followed) and looks for every\n"
    "archive the build's languages and sizes need; each must decode, hold no name\n"
    "the installer would refuse or that is not 8.3, and unpack to no more than its\n"
    "size's figure (3,072K, 8,192K, 21,504K for the digits 1, 2, 3). It looks for\n"
    "AUTORUN.EXE, AUTORUN.INF (with open=AUTORUN.EXE), INSTALL.EXE, README.TXT and\n"
    "UPDATES.TXT too; the two programs must be Windows programs, and where their\n"
    "version block names them, the autorun and that build's installer. It names\n"
    "everything missing or broken, a file whose name is near an archive's\n"
    "(KESTR-S3.CMP), and the build whose CD it is when it holds another build's\n"
    "archives, and exits 1 unless the CD is complete.\n"
    "verify reads the game's FOLDER against the CD's archive it was installed\n"
    "from (NAME, such as KESTR_E2.CMP, or else the one whose files FOLDER holds\n"
    "the most of) and names every file of it that is missing or changed, by size\n"
    "and CRC; INSTALL.BAK is the archive's INSTALL.DAT, and INSTALL.DAT, which the\n"
    "installer rewrites, must only be there. Files added since are not its\n"
    "business. It exits 1 when anything is missing or changed.\n"
    "uninstall reads the installer's exit report (--report FILE, KT_REPORT) and\n"
    "removes each file it lists as created whose size and CRC are still the\n"
    "report's, then each folder it lists as created that is then empty, deepest\n"
    "first. It keeps, and names with the reason, every file changed since, every\n"
    "folder that holds anything (a saved game), anything that is now a link, and\n"
    "every file the install overwrote; it acts on no other name, never follows a\n"
    "link, and writes nothing outside the drive folders the report names.\n"
    "--dry-run says what it would do and changes nothing.\n"
    "Exit status: 0 on success, 1 on any fault (the message names the file), 2 on\n"
    "a usage error.\n";

// Reads the whole archive into the sink and turns its faults into ToolError, the form main prints.
// An OutputError keeps its own text, while a FormatError gets the archive's path in front, because
// the lower layers leave the path out: "A.CMP: cannot open: ..." is put together here. Opening the
// source is inside the try for the same reason.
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
        // The progress display may have left the cursor in the middle of a line; the message then
        // starts on a fresh one.
        if (cmp::on_terminal())
            std::fputc('\n', stderr);
        throw ToolError{archive.string() + ": " + f.what()};
    }
}

// The plain FileSink drops the contents, yet everything is still decoded and checked. Printing
// starts only after the read has returned, so a broken archive gives its fault and no partial
// list. The entries must be kept here, since the table is printed from them.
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

// Does the same full read as list, but without keeping the entries, so the number of files comes
// from entry_count rather than from the size of the list.
int test(const std::vector<std::string>& args) {
    cmp::FileSink nothing;
    cmp::ArchiveInfo info = read_checked(args[0], nothing, false);
    std::printf("%s: OK, %llu files, %llu bytes\n", args[0].c_str(), static_cast<unsigned long long>(info.entry_count),
                static_cast<unsigned long long>(info.unpacked_total));
    return 0;
}

// Writes in two stages: read_checked hands the files to the writer, and commit is reached only
// when that returned without a fault. When it raises, the writer is destroyed uncommitted. Faults
// of the writer's constructor and of commit concern the target folder, so their text goes out
// without the archive's path.
int unpack(const std::vector<std::string>& args) {
    size_t written = 0;
    {
        // Declared outside the try blocks because the read and the commit both need it. The
        // enclosing block ends its life before the success line is printed.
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
    // Counts what follows the command's name, so "unpack A.CMP OUT" has 2.
    int arguments;
    // A result of 0 or more becomes the exit status of the program as it is.
    int (*run)(const std::vector<std::string>& args);
};

const Command commands[] = {
    {"pack", -1, cmp::pack_command},
    {"list", 1, list},
    {"test", 1, test},
    {"unpack", 2, unpack},
    {"check-cd", -1, cmp::check_cd_command},
    {"verify", -1, cmp::verify_command},
    {"uninstall", -1, cmp::uninstall_command},
};

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the usage is an error, on stderr with status 2; when asked for, it goes to
    // stdout with status 0. --help counts only as the first argument, and whatever follows it is
    // ignored.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    // Only when it stands alone: "--version x" goes on to the table, matches no row and ends as a
    // bad command line.
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("cmptool %s\nthe Kestrane CD maker's archive tool\n", KT_PROJECT_VERSION);
        return 0;
    }
    std::string name = args[0];
    // The runners expect their own first argument at args[0], so the command's name is taken off
    // before the count is compared.
    args.erase(args.begin());
    for (const Command& c : commands) {
        // A wrong count is treated like an unknown name: no row runs and the usage below answers
        // both. The test for -1 must come before the cast, which would turn it into a huge count.
        if (name != c.name || (c.arguments >= 0 && args.size() != static_cast<size_t>(c.arguments)))
            continue;
        int status = c.run(args);
        // A negative status means that the runner refused its arguments. The loop then finds no
        // other row of that name and falls out to the usage. A status such as pack's 2 for a bad
        // level is returned at once, without the usage.
        if (status >= 0)
            return status;
    }
    std::fprintf(stderr, "cmptool: bad command line\n%s", usage);
    return 2;
}

}  // namespace

// Every fault caught here ends in status 1, as the return after the handlers is reached only
// through one of them. The handlers for filesystem_error and bad_alloc stand before the one for
// std::exception, their common base, which would otherwise catch them first.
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
