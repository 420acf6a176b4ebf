/*
 * Works out what each archive on the CD would leave installed, picks the one that fits the game
 * folder best and lists where the folder differs from it. The CD and the game folder are both read
 * through CdDrive. GameFolder remembers each look-up and CRC, so comparing several archives and
 * then printing the result reads a file's contents no more than once. An archive that cannot be
 * read is warned about and left out, unless the user named it, and then it ends the command.
 */
#include "verify_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "cd_builds.h"
#include "cd_drive.h"
#include "cmp_reader.h"
#include "extract/archive_format.h"
#include "pack_names.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos_names.h"
#include "tool_output.h"

namespace cmp {

namespace {

// What the installer rewrites, and where it keeps the file it unpacked.
constexpr const char* SETTINGS = "INSTALL.DAT";
constexpr const char* SETTINGS_KEPT = "INSTALL.BAK";

// Padded with zeros to eight digits, so CRCs line up and compare by eye.
std::string hex(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

// A file as the archive lists it, under the name it has once installed.
struct Expected {
    // Still in code page 437 as the archive has it; verify_command() converts it for printing.
    std::string name;
    uint32_t size;
    uint32_t crc;
};

// What the installer leaves of an archive's files: each it creates, but the
// settings, which it rewrites, kept as INSTALL.BAK; and no INSTALL.BAK of
// the archive's own, which the rewrite replaces.
std::vector<Expected> installed_files(const ArchiveInfo& info) {
    std::vector<Expected> files;
    for (const ListedEntry& e : info.entries) {
        // The whole stored name is compared, so a file called INSTALL.DAT inside a subfolder is
        // not taken for the settings.
        std::string name = kt::ascii_upper(e.name);
        if (!e.created || name == SETTINGS_KEPT)
            continue;
        // The archive's INSTALL.DAT is expected as INSTALL.BAK, with the size and CRC it has in
        // the archive. Other names keep their own letter case.
        files.push_back({name == SETTINGS ? SETTINGS_KEPT : e.name, e.size, e.crc});
    }
    return files;
}

// An installed file as the game folder's drive finds it.
struct OnDisk {
    CdDrive::Found found;
    // While this and `unreadable` are both empty the file has not been read yet; reading it fills
    // one of them.
    std::optional<uint32_t> crc;  // once read
    std::string unreadable;       // why it could not be
};

// The game folder with a memory of what was asked. Keys are in upper case, so names that differ in
// ASCII case share one entry, as they would under DOS.
class GameFolder {
public:
    explicit GameFolder(const std::string& folder) : drive_(folder) {}

    // Names that are not there are remembered too. The reference stays good while more names are
    // added, because a std::map does not move its elements; crc() and the listing rely on that.
    OnDisk& look(const std::string& name) {
        std::string key = kt::ascii_upper(name);
        auto at = seen_.find(key);
        if (at == seen_.end())
            at = seen_.emplace(key, OnDisk{drive_.find(name), std::nullopt, {}}).first;
        return at->second;
    }
    // The CRC of the file as the archive counts it, of the bytes as stored
    // (through the inverse running sum for a V file); none when it cannot
    // be read (OnDisk::unreadable says why).
    std::optional<uint32_t> crc(const std::string& name) {
        OnDisk& d = look(name);
        // Tried once: a file that could not be read is not opened again, and its reason stays for
        // the listing.
        if (!d.crc && d.unreadable.empty()) {
            try {
                auto source = drive_.open(name);
                const bool filtered = name_is_filtered(name.c_str());
                uint8_t block[65536];
                uint8_t sum_state = 0;
                uint32_t crc = 0;
                while (size_t n = source->read(block, sizeof block)) {
                    // The block is changed in place before it is counted. The state carries over
                    // from one 65536-byte block to the next, so the result does not depend on
                    // where the blocks are cut.
                    if (filtered)
                        sum_state = sum_encode(block, static_cast<uint32_t>(n), sum_state);
                    crc = crc32_update(block, static_cast<uint32_t>(n), crc);
                }
                // Set after the last block, so a read that fails halfway leaves no partial CRC
                // behind.
                d.crc = crc;
            } catch (const FormatError& f) {
                d.unreadable = f.what();
            }
        }
        return d.crc;
    }
    // Size comes before CRC, so a file of the wrong size is not read. An unreadable file gives an
    // empty optional, which equals no CRC and so does not match.
    bool same(const Expected& e) {
        const OnDisk& d = look(e.name);
        return d.found.file && d.found.size == e.size && crc(e.name) == e.crc;
    }

private:
    CdDrive drive_;
    std::map<std::string, OnDisk> seen_;
};

// `matching` counts the files the game folder holds unchanged, and decides which archive is
// chosen.
struct Candidate {
    std::string archive;
    std::vector<Expected> files;
    size_t matching = 0;
};

// The CD's archives, in the order of the builds' letters and sizes.
std::vector<std::string> archives_on(CdDrive& cd) {
    std::vector<std::string> names;
    for (const std::string& name : cd.root_names())
        if (archive_name_looked_for(name))
            names.push_back(kt::ascii_upper(name));
    // Index 6 is the language letter and index 7 the size digit, both present because the name
    // passed archive_name_looked_for(). Digits run from 1 to 3, so a factor of 4 keeps the letters
    // apart: the second letter with size 3 gives 1 * 4 + 3 = 7, the third with size 1 gives 9.
    auto rank = [](const std::string& n) {
        return std::string(KT_ARCHIVE_LETTERS).find(n[6]) * 4 + static_cast<size_t>(n[7] - '0');
    };
    std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    // Names that differed only in case are the same after the change to upper case; sorting has
    // put them side by side, which unique() needs.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<Candidate> read_candidate(CdDrive& cd, const std::string& archive, bool named) {
    try {
        auto source = cd.open(archive);
        FileSink nothing;
        ReadOptions options;
        // installed_files() goes through info.entries, so the reader has to keep them.
        options.keep_entries = true;
        return Candidate{archive, installed_files(read_archive(*source, nothing, options))};
    } catch (const FormatError& f) {
        if (named)
            throw ToolError{CdDrive::dos_path(archive) + ": " + f.what()};
        warn(CdDrive::dos_path(archive) + ": " + f.what() + " (left out)");
        return std::nullopt;
    }
}

}  // namespace

// Reads the arguments, settles which archives come into question, chooses the best fit and prints
// the comparison. Arguments that do not fit give -1 before the CD is touched: --archive with
// nothing after it, a second --archive, an empty argument, or other than two paths.
int verify_command(const std::vector<std::string>& args) {
    std::string named;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--archive" && i + 1 < args.size() && named.empty())
            named = kt::ascii_upper(args[++i]);
        else if (!args[i].empty() && args[i][0] != '-')
            paths.push_back(args[i]);
        else
            return -1;
    }
    if (paths.size() != 2)
        return -1;
    const std::string &cd_path = paths[0], &folder = paths[1];
    std::unique_ptr<CdDrive> cd;
    std::vector<std::string> archives;
    try {
        cd = std::make_unique<CdDrive>(cd_path);
        archives = archives_on(*cd);
    } catch (const FormatError& f) {
        // `cd` is still null when its constructor threw, so the path is no CD; otherwise listing
        // the archives failed and that error is passed on.
        throw ToolError{cd_path + ": " + (cd ? f.what() : not_a_cd_text())};
    }
    // `archives` holds just the names the installer looks for, so any other name is refused here
    // even if the CD has such a file.
    if (!named.empty() && std::find(archives.begin(), archives.end(), named) == archives.end())
        throw ToolError{cd_path + ": holds no " + named};
    if (!named.empty())
        archives = {named};
    if (archives.empty())
        throw ToolError{cd_path + ": holds no archive the installer looks for (KESTR_E1.CMP, ...)"};
    std::unique_ptr<GameFolder> game;
    try {
        game = std::make_unique<GameFolder>(folder);
    } catch (const FormatError&) {
        throw ToolError{folder + ": not a folder"};
    }

    std::optional<Candidate> best;
    for (const std::string& archive : archives) {
        std::optional<Candidate> c = read_candidate(*cd, archive, !named.empty());
        if (!c)
            continue;
        // Each match adds 1. Files that several archives share are answered from GameFolder's
        // memory.
        for (const Expected& e : c->files)
            c->matching += game->same(e);
        // With 40 matches each, an archive of 40 files beats one of 55. If the file counts are
        // equal too, the earlier in rank order stays. An archive without a single match can still
        // be chosen, and the listing then shows what is missing.
        if (!best || c->matching > best->matching ||
            (c->matching == best->matching && c->files.size() < best->files.size()))
            best = std::move(c);
    }
    if (!best)
        throw ToolError{cd_path + ": no archive on it can be read"};

    std::printf("%s, as %s (%s) installs it:\n", folder.c_str(), install_of(best->archive).c_str(),
                CdDrive::dos_path(best->archive).c_str());
    size_t missing = 0, changed = 0;
    // The loop below passes over size and CRC for this name, so the zeros are not compared.
    std::vector<Expected> files = best->files;
    // The rewritten settings: there, whatever they say now.
    files.push_back({SETTINGS, 0, 0});
    for (const Expected& e : files) {
        const CdDrive::Found& d = game->look(e.name).found;
        const std::string name = kt::cp437_to_utf8(e.name);
        std::string change;
        if (!d.exists) {
            std::printf("  MISSING  %s\n", name.c_str());
            ++missing;
            continue;
        }
        // The first difference found is the one told: kind, then size, then CRC, so contents are
        // read only when the size is right. INSTALL.DAT can here only be the entry added above,
        // since the archive's own was renamed.
        if (!d.file)
            change = d.not_file;
        else if (e.name == SETTINGS)
            continue;
        else if (d.size != e.size)
            change = std::to_string(d.size) + (d.size == 1 ? " byte" : " bytes") + ", not " + std::to_string(e.size);
        else if (std::optional<uint32_t> crc = game->crc(e.name); !crc)
            change = game->look(e.name).unreadable;
        else if (*crc != e.crc)
            change = "CRC " + hex(*crc) + ", not " + hex(e.crc);
        if (!change.empty()) {
            std::printf("  CHANGED  %s: %s\n", name.c_str(), change.c_str());
            ++changed;
        }
    }
    // The total includes the added INSTALL.DAT, so 40 expected archive files are reported as 41.
    if (missing + changed == 0) {
        std::printf("%s: all %zu files as installed\n", folder.c_str(), files.size());
        return 0;
    }
    std::fflush(stdout);  // the list first, where both go to one place
    std::fprintf(stderr, "cmptool: %s: %zu missing, %zu changed of the %zu files %s leaves\n", folder.c_str(), missing,
                 changed, files.size(), best->archive.c_str());
    return 1;
}

}  // namespace cmp
