// cmptool: makes, lists, tests and unpacks the CD's .CMP archives.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "cmp_archive.h"

namespace fs = std::filesystem;

namespace {

const char usage[] =
    "usage: cmptool pack [--level N] FOLDER ARCHIVE   pack every file under FOLDER\n"
    "       cmptool list ARCHIVE                      name, size and CRC of each entry\n"
    "       cmptool test ARCHIVE                      decode everything, check every CRC\n"
    "       cmptool unpack ARCHIVE FOLDER             write the files as the installer does\n"
    "       cmptool --help\n"
    "\n"
    "Names are stored relative to FOLDER, upper case, with '\\' between levels, in\n"
    "sorted order. Files whose extension begins with V are stored through the\n"
    "inverse running sum. The level is raw Deflate's, 0 to 9 (default 9).\n"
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

void write_file(const fs::path& path, const cmp::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw ToolError{path.string() + ": cannot write: " + std::strerror(errno)};
}

std::string archive_name_of(const fs::path& relative) {
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty())
            name += '\\';
        name += part.string();
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return name;
}

int pack(const fs::path& folder, const fs::path& archive, int level) {
    if (!fs::is_directory(folder))
        throw ToolError{folder.string() + ": not a folder"};
    std::map<std::string, fs::path> files;  // sorted by archive name: a stable order
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_directory())
            continue;
        if (!e.is_regular_file())
            throw ToolError{e.path().string() + ": not a regular file"};
        std::string name = archive_name_of(fs::relative(e.path(), folder));
        try {
            cmp::check_pack_name(name);
        } catch (const cmp::FormatError& f) {
            throw ToolError{e.path().string() + ": " + f.what()};
        }
        if (!files.emplace(name, e.path()).second)
            throw ToolError{e.path().string() + ": upper case makes its name \"" + name + "\" clash with " +
                            files[name].string()};
    }
    std::vector<cmp::Entry> entries;
    uint64_t n = 0;
    for (const auto& [name, path] : files) {
        entries.push_back({name, read_file(path)});
        show_progress("reading", ++n, files.size());
    }
    cmp::Bytes bytes;
    try {
        bytes = cmp::build_archive(entries, level);
    } catch (const cmp::FormatError& f) {
        throw ToolError{folder.string() + ": " + f.what()};
    }
    write_file(archive, bytes);
    return 0;
}

cmp::ArchiveInfo read_checked(const fs::path& archive,
                              const std::function<void(const cmp::ListedEntry&, const cmp::Bytes&)>& sink) {
    cmp::Bytes bytes = read_file(archive);
    try {
        return cmp::read_archive(bytes, sink, [](uint64_t d, uint64_t t) { show_progress("decoding", d, t); });
    } catch (const cmp::FormatError& f) {
        if (on_terminal())
            std::fputc('\n', stderr);
        throw ToolError{archive.string() + ": " + f.what()};
    }
}

int list(const fs::path& archive) {
    cmp::ArchiveInfo info = read_checked(archive, {});
    std::printf("%10s  %-8s  %s\n", "size", "crc", "name");
    for (const auto& e : info.entries)
        std::printf("%10u  %08X  %s\n", e.size, e.crc, e.name.c_str());
    std::printf("%zu files, %llu bytes unpacked, %u bytes packed, directory %u bytes\n", info.entries.size(),
                static_cast<unsigned long long>(info.unpacked_total), info.packed_size, info.dir_size);
    return 0;
}

int test(const fs::path& archive) {
    cmp::ArchiveInfo info = read_checked(archive, {});
    std::printf("%s: OK, %zu files, %llu bytes\n", archive.string().c_str(), info.entries.size(),
                static_cast<unsigned long long>(info.unpacked_total));
    return 0;
}

int unpack(const fs::path& archive, const fs::path& folder) {
    // Everything is checked before the first file is written.
    std::vector<std::pair<std::string, cmp::Bytes>> files;
    read_checked(archive, [&](const cmp::ListedEntry& e, const cmp::Bytes& data) {
        if (e.created)
            files.emplace_back(e.name, data);
    });
    fs::create_directories(folder);
    for (auto& [name, data] : files) {
        fs::path out = folder;
        std::string part;
        for (char c : name + '\\') {
            if (c == '\\' || c == '/') {
                out /= part;
                part.clear();
            } else {
                part += c;
            }
        }
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        if (ec)
            throw ToolError{out.parent_path().string() + ": cannot make the folder: " + ec.message()};
        write_file(out, data);
    }
    std::printf("%s: %zu files written to %s\n", archive.string().c_str(), files.size(), folder.string().c_str());
    return 0;
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    int level = 9;
    if (command == "pack" && args.size() >= 2 && args[0] == "--level") {
        if (args[1].size() != 1 || args[1][0] < '0' || args[1][0] > '9') {
            std::fprintf(stderr, "cmptool: --level takes 0 to 9, not \"%s\"\n", args[1].c_str());
            return 2;
        }
        level = args[1][0] - '0';
        args.erase(args.begin(), args.begin() + 2);
    }
    if (command == "pack" && args.size() == 2)
        return pack(args[0], args[1], level);
    if (command == "list" && args.size() == 1)
        return list(args[0]);
    if (command == "test" && args.size() == 1)
        return test(args[0]);
    if (command == "unpack" && args.size() == 2)
        return unpack(args[0], args[1]);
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
    }
    return 1;
}
