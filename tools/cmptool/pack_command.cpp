/*
 * Turns a folder into one archive in separate passes, so that a refusal comes before any file
 * content is read and a failed write leaves an older archive alone. pack_command parses the
 * arguments and hands over to pack, which has look_through collect files, folders and refusals in
 * a Found, stops on a refusal, prints warnings, reads the files into memory, builds the archive
 * there and gives the bytes to write_archive. The map in Found, keyed by stored name, fixes the
 * order of the entries whatever order the file system lists them in.
 */
#include "pack_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "cmp_archive.h"
#include "file_checks.h"
#include "pack_names.h"
#include "tool_output.h"

namespace fs = std::filesystem;

namespace cmp {

namespace {

// The best ratio that still packs a game's files at 20 MB/s or more
// (bench/peers' payload: level 7 at 35 MB/s, level 8 at 19).
constexpr int DEFAULT_LEVEL = 7;

// Reads exactly the size that open_input reported: a file that grows meanwhile is cut at that
// size, and one that shrinks is an error, since read then returns 0 too early. An empty file skips
// the loop.
Bytes read_file(const fs::path& path) {
    uint64_t size = 0;
    int fd = -1;
    try {
        fd = open_input(path.string(), &size);
    } catch (const FormatError& f) {
        throw ToolError{path.string() + ": " + f.what()};
    }
    Bytes bytes(size);
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reason is taken before close, which may overwrite errno.
            std::string why = n < 0 ? errno_text() : "the file got shorter while it was read";
            ::close(fd);
            throw ToolError{path.string() + ": read error: " + why};
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// A new file beside the archive's place, under a name nothing else has.
int create_beside(const fs::path& path, std::string* temp) {
    for (unsigned n = 0;; ++n) {
        *temp = path.string() + ".part" + std::to_string(getpid()) + "-" + std::to_string(n);
        // O_EXCL makes the open fail with EEXIST when the name is taken, even by a symbolic link,
        // so nothing existing is overwritten and the loop tries the next number.
        int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw ToolError{path.string() + ": cannot write: " + errno_text()};
    }
}

// write may take only part of the buffer, so the rest is offered again from done. On false, errno
// still holds the cause and the caller must read it before another call.
bool write_all(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Written beside its final place and renamed there: a failed write leaves
// any older archive of that name as it was.
void write_archive(const fs::path& path, const Bytes& bytes) {
    std::string temp;
    int fd = create_beside(path, &temp);
    std::string why;
    bool written = write_all(fd, bytes);
    if (!written)
        why = errno_text();
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. Its result counts because some file systems report a write error only here; an
    // earlier reason is not replaced.
    if (::close(fd) != 0 && written) {
        written = false;
        why = errno_text();
    }
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        why = errno_text();
    }
    if (written)
        return;
    ::unlink(temp.c_str());
    throw ToolError{path.string() + ": cannot write: " + why};
}

// The error_code form answers false when the archive does not exist yet, instead of throwing. It
// compares the files themselves, so a link to the archive matches too.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// What pack found below FOLDER.
struct Found {
    std::map<std::string, fs::path> files;  // by stored name: a stable order
    std::vector<fs::path> folders;
    std::vector<std::string> refusals;
};

// Why a file or a link below FOLDER cannot be packed, or "".
std::string entry_problem(const fs::directory_entry& e) {
    // Links are tested first because is_regular_file follows them. Passing an error_code to status
    // lets a dangling link come back as not regular instead of throwing.
    if (e.is_symlink()) {
        std::error_code ec;
        fs::file_status target = fs::status(e.path(), ec);
        if (fs::is_directory(target))
            return "a symbolic link to a folder: refused, not followed";
        if (!fs::is_regular_file(target))
            return "a symbolic link that leads to no file";
        return {};
    }
    return e.is_regular_file() ? std::string() : "not a regular file";
}

void take_file(const fs::path& folder, const fs::path& p, Found& f) {
    std::string problem;
    std::string name = stored_name_of(fs::relative(p, folder), &problem);
    if (problem.empty())
        problem = name_problem(name);
    if (!problem.empty()) {
        f.refusals.push_back(p.string() + ": " + (name.empty() ? std::string("this name") : "the name \"" + name + "\"") +
                             " would be refused by the installer: " + problem);
        return;
    }
    // emplace keeps the first file under a name: with readme.txt and README.TXT in one folder,
    // whichever comes second is refused, and the message names the first through at.
    auto [at, fresh] = f.files.emplace(name, p);
    if (!fresh)
        f.refusals.push_back(p.string() + ": upper case makes its name \"" + name + "\" clash with " + at->second.string());
}

Found look_through(const fs::path& folder, const fs::path& archive) {
    Found f;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const fs::path& p = e.path();
        // is_directory is also true for a link to a folder, so links are let through to
        // entry_problem, which refuses them.
        if (e.is_directory() && !e.is_symlink()) {
            f.folders.push_back(p);
            continue;
        }
        if (std::string problem = entry_problem(e); !problem.empty()) {
            f.refusals.push_back(p.string() + ": " + problem);
            continue;
        }
        if (same_file(p, archive)) {
            std::fprintf(stderr, "cmptool: %s: left out: it is the archive being written\n", p.string().c_str());
            continue;
        }
        take_file(folder, p, f);
    }
    // Upper case can also make a file's name the name of another's folder.
    NameTree tree;
    // The map's order puts a file before the names below a folder of the same name: DATA is added
    // before DATA\A.TXT, so the second add returns DATA. That makes other a key of files, as the
    // at call requires.
    for (const auto& [name, path] : f.files)
        if (std::string other = tree.add(name); !other.empty())
            f.refusals.push_back(path.string() + ": upper case makes its folder \"" + other + "\" the name of the file " +
                                 f.files.at(other).string());
    return f;
}

// Every refusal, each with its reason, before anything is read or written.
void refuse_all(const std::vector<std::string>& refusals) {
    if (refusals.empty())
        return;
    // The last refusal is held back for the ToolError that main prints: three refusals give two
    // lines here and a third ending in "(3 refusals; nothing written)".
    for (size_t i = 0; i + 1 < refusals.size(); ++i)
        std::fprintf(stderr, "cmptool: %s\n", refusals[i].c_str());
    throw ToolError{refusals.back() + (refusals.size() > 1 ? " (" + std::to_string(refusals.size()) + " refusals; nothing written)"
                                                           : " (nothing written)")};
}

// A name DOS takes but its users trip over, once for each file or folder.
void warn_of_long_names(const Found& f) {
    std::set<std::string> told;
    for (const auto& [name, path] : f.files) {
        size_t parts = 1 + static_cast<size_t>(std::count(name.begin(), name.end(), '\\'));
        size_t start = 0;
        for (size_t i = 0; i < parts; ++i) {
            size_t end = name.find('\\', start);
            std::string prefix = name.substr(0, end);
            std::string part = name.substr(start, end == std::string::npos ? end : end - start);
            start = end + 1;
            // told is keyed by the path down to this part, so a long folder name shared by many
            // files is warned of once, while the same name under another folder gets its own
            // warning.
            if (is_8_3_name(part) || !told.insert(prefix).second)
                continue;
            fs::path shown = path;
            // Climbs from the file to the part in question: for LONGFOLDER\A.TXT, parts is 2, and
            // at i = 0 one step up gives the host folder.
            for (size_t up = i + 1; up < parts; ++up)
                shown = shown.parent_path();
            warn(shown.string() + ": \"" + part + "\" is not an 8.3 DOS name (at most 8 characters, a dot and 3, no blanks)");
        }
    }
}

// An archive holds files only: a folder with none below it is left out.
void warn_of_empty_folders(const Found& f) {
    std::set<fs::path> filled;
    // Marks a file's ancestors and stops at the first one already marked, since those above it
    // were marked along with it.
    for (const auto& [name, path] : f.files)
        for (fs::path up = path.parent_path(); filled.insert(up).second && up.has_relative_path(); up = up.parent_path()) {
        }
    for (const fs::path& folder : f.folders)
        if (!filled.count(folder))
            warn(folder.string() + ": a folder with no file in it: left out (an archive holds files only)");
}

int pack(const fs::path& folder, const fs::path& archive, int level) {
    if (!fs::is_directory(folder))
        throw ToolError{folder.string() + ": not a folder"};
    if (std::string kind = not_regular(archive.string()); !kind.empty())
        throw ToolError{archive.string() + ": " + kind + ", not a regular file: refused (nothing written)"};
    Found found = look_through(folder, archive);
    refuse_all(found.refusals);
    warn_of_long_names(found);
    warn_of_empty_folders(found);
    if (!archive_name_looked_for(archive.filename().string()))
        warn(archive.string() + ": the installer never looks for an archive of this name " +
             "(KESTR_, a language letter E F G S I or D, a size digit 1 to 3, .CMP)");
    std::vector<Entry> entries;
    uint64_t n = 0, bytes_in = 0;
    for (const auto& [name, path] : found.files) {
        entries.push_back({name, read_file(path)});
        bytes_in += entries.back().data.size();
        show_progress("reading", ++n, found.files.size());
    }
    Bytes bytes;
    try {
        bytes = build_archive(entries, level, Packer::libdeflate);
    } catch (const FormatError& f) {
        throw ToolError{folder.string() + ": " + f.what()};
    }
    write_archive(archive, bytes);
    // No input bytes gives 0.0 rather than a division by zero; 500 bytes from 2,000 print as
    // 25.0%.
    double ratio = bytes_in ? 100.0 * static_cast<double>(bytes.size()) / static_cast<double>(bytes_in) : 0.0;
    std::printf("%s: %zu files, %llu bytes packed into %zu bytes (%.1f%%)\n", archive.string().c_str(), entries.size(),
                static_cast<unsigned long long>(bytes_in), bytes.size(), ratio);
    return 0;
}

}  // namespace

int pack_command(const std::vector<std::string>& args) {
    int level = DEFAULT_LEVEL;
    size_t at = 0;
    if (args.size() >= 2 && args[0] == "--level") {
        const std::string& v = args[1];
        // At most two digits keep stoi from throwing; anything else, such as "007" or "-1",
        // becomes 0 and fails the range test.
        bool digits = !v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos;
        level = digits ? std::stoi(v) : 0;
        if (level < 1 || level > BEST_LEVEL_MAX) {
            std::fprintf(stderr, "cmptool: --level takes 1 to %d, not \"%s\"\n", BEST_LEVEL_MAX, v.c_str());
            return 2;
        }
        at = 2;
    }
    // at is 2 after a --level pair, so four arguments are needed then and two otherwise; --level 9
    // with no folder gives -1.
    if (args.size() != at + 2)
        return -1;
    return pack(args[at], args[at + 1], level);
}

}  // namespace cmp
