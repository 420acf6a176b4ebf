/*
 * Undoes an install by going through its report twice, files first and then folders from the
 * deepest up, so that a folder is judged after what lay in it. Each entry is looked up by the
 * drive's DOS rules, held open through HeldEntry, compared with the report and then removed or
 * kept, with a line printed for either. Paths that went are gathered in a set, which lets a dry
 * run work out which folders would end up empty. A report that cannot be used ends the command
 * with a ToolError before the first removal, while a removal that fails is noted and the run goes
 * on.
 */
#include "uninstall_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "cmp_archive.h"
#include "file_checks.h"
#include "held_entry.h"
#include "install_report.h"
#include "platform/ascii_case.h"
#include "platform/dos/cp437.h"
#include "platform/dos/drives.h"
#include "platform/pc.h"
#include "tool_output.h"

namespace cmp {

namespace {

// Eight digits and the closing null fill the nine bytes; leading zeros stay, so 0x1A2B gives
// "00001A2B".
std::string hex(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

// Everything but 1 takes the "s", so 0 gives "0 files".
std::string plural(size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// One pass over one report. The counts, the mapped drives and the set of gone paths build up
// during run(), so an object serves for a single run.
class Uninstall {
public:
    Uninstall(const InstallReport& report, bool dry_run) : report_(report), dry_run_(dry_run) {}

    // Both loops over the drives come before anything is removed, so a report that fails them
    // leaves the disk as it was. The result is false when a removal failed; entries that were
    // merely kept do not count against it.
    bool run() {
        // The install's drives, read-only: look-ups by DOS's rules, as the
        // installer made the names; the removals go through HeldEntry.
        for (const auto& [letter, folder] : report_.drives)
            if (!drives_.map(letter - 'A', folder, true))
                throw ToolError{"the report's drive " + std::string(1, letter) + ": is " + folder +
                                ", which is not a folder here"};
        // shown() later fetches the same letter with at(), which would throw for a drive the
        // report does not map.
        for (const ReportEntry& e : report_.entries)
            if (!report_.drives.count(ascii_upper(e.path[0])))
                throw ToolError{"the report names no host folder for " + e.path.substr(0, 2) + " (no drive=" +
                                e.path.substr(0, 2) + " line), so " + kt::cp437_to_utf8(e.path) +
                                " cannot be found"};
        for (const ReportEntry& e : report_.entries)
            if (!e.folder)
                file(e);
        // Pointers into the report's own list, which stays unchanged during the run.
        std::vector<const ReportEntry*> folders;
        for (const ReportEntry& e : report_.entries)
            if (e.folder)
                folders.push_back(&e);
        // Deepest first: a folder's own folders go before it.
        std::stable_sort(folders.begin(), folders.end(), [](const ReportEntry* a, const ReportEntry* b) {
            // The number of backslashes is the depth: C:\GAME\SAVE has 2 and C:\GAME has 1, so
            // SAVE goes first. Folders of equal depth keep the report's order.
            return std::count(a->path.begin(), a->path.end(), '\\') > std::count(b->path.begin(), b->path.end(), '\\');
        });
        for (const ReportEntry* e : folders)
            folder(*e);
        summary();
        return !failed_;
    }

private:
    // Where the entry is on the host, for the user: as the drive's look-up
    // found it, else as the report names it.
    std::string shown(const ReportEntry& e, const kt::ResolvedPath* r) const {
        // The look-up's host path is used when it covers the whole name. C:\GAME\A.DAT has two
        // backslashes, so parts_of() gives 3, which matches two resolved parts plus one for the
        // drive.
        if (r != nullptr && !r->host.empty() && r->parts.size() + 1 == parts_of(e))
            return r->host;
        // Otherwise the path is put together from the drive's folder and the name after its "C:",
        // so with C: at /dos, C:\GAME\A.DAT shows as /dos/GAME/A.DAT.
        std::string p = report_.drives.at(ascii_upper(e.path[0]));
        for (char c : kt::cp437_to_utf8(e.path.substr(2)))
            p += c == '\\' ? '/' : c;
        return p;
    }
    static size_t parts_of(const ReportEntry& e) {
        return static_cast<size_t>(std::count(e.path.begin(), e.path.end(), '\\')) + 1;
    }

    // One line each, a folder's path ending in '/'.
    void kept(const ReportEntry& e, const std::string& where, const std::string& why) {
        // The widths are the lengths of "would remove" (12) and "removed" (7), so the paths of
        // kept and removed lines start in the same column.
        std::printf("%-*s %s%s: %s\n", dry_run_ ? 12 : 7, dry_run_ ? "would keep" : "kept", where.c_str(),
                    e.folder ? "/" : "", why.c_str());
        ++(e.folder ? kept_folders_ : kept_files_);
    }
    void removed(const ReportEntry& e, const std::string& where) {
        std::printf("%-*s %s%s\n", dry_run_ ? 12 : 7, dry_run_ ? "would remove" : "removed", where.c_str(),
                    e.folder ? "/" : "");
        ++(e.folder ? removed_folders_ : removed_files_);
        // folder() takes these paths out of a folder's listing, so they must be spelled as its own
        // path, a "/" and the name.
        gone_paths_.insert(where);
    }
    // Counts the entry as kept, since it is still there, and makes run() return false at the end.
    void failed(const ReportEntry& e, const std::string& where, int error) {
        kept(e, where, std::string("cannot be removed: ") + std::strerror(error));
        failed_ = true;
    }

    // The entry by the drive's look-up; false after saying why it is not
    // to be touched (or counting it as gone).
    bool resolve(const ReportEntry& e, kt::ResolvedPath& r) {
        uint16_t error = drives_.resolve(e.path.c_str(), r);
        if (error == DOSERR_ACCESS_DENIED) {
            kept(e, shown(e, nullptr), "it, or a folder on its way, is a symbolic link now, and none is ever followed");
            return false;
        }
        // Any other look-up error counts as gone too, and so does an empty part list, which names
        // no entry below the drive's root.
        if (error != 0 || !r.exists || r.parts.empty()) {
            ++already_gone_;
            return false;
        }
        return true;
    }

    // Reaches the entry as it is now and hands it to `act`, or says why
    // there is nothing to do: gone already, there before the install, or
    // refused on the way.
    template <typename Act>
    void act_on(const ReportEntry& e, const char* there_before, Act act) {
        kt::ResolvedPath r;
        if (!resolve(e, r))
            return;
        const std::string where = shown(e, &r);
        // Asked after the look-up, so an entry that was there before the install but has vanished
        // since counts as gone, not as kept.
        if (!e.created)
            return kept(e, where, there_before);
        try {
            // The entry is looked at afresh here, as it may have gone since the look-up. The same
            // HeldEntry is then handed to `act`, so checks and removal go through one object. A
            // FormatError on the way becomes a kept line, and the run goes on with the next entry.
            HeldEntry entry(drives_.drive(r.drive)->root, r.parts);
            struct stat st;
            if (!entry.look(st)) {
                ++already_gone_;
                return;
            }
            act(entry, st, where);
        } catch (const FormatError& f) {
            kept(e, where, f.what());
        }
    }

    // The checks run from cheap to dear: kind, size, whether there is a CRC at all, and last the
    // CRC, which needs the file's contents. The first that fails keeps the file and gives its
    // reason.
    void file(const ReportEntry& e) {
        act_on(e, "it was there before the install, which overwrote it",
               [&](HeldEntry& entry, const struct stat& st, const std::string& where) {
                   if (!S_ISREG(st.st_mode))
                       return kept(e, where, kind_of(st.st_mode) + " now, where the install made a file");
                   if (static_cast<uint64_t>(st.st_size) != e.size)
                       return kept(e, where,
                                   "changed since the install: " + plural(static_cast<uint64_t>(st.st_size), "byte") +
                                       ", the install left " + std::to_string(e.size));
                   if (!e.has_crc)
                       return kept(e, where, "the report gives no CRC for it, so it cannot be told unchanged");
                   if (uint32_t crc = entry.zip_crc(); crc != e.crc)
                       return kept(e, where,
                                   "changed since the install: its CRC is " + hex(crc) + ", the install left " + hex(e.crc));
                   // A dry run skips the removal but still goes on to removed(), so its counts and
                   // its set of gone paths fill up as in a real run.
                   if (!dry_run_)
                       if (int error = entry.remove_file())
                           return failed(e, where, error);
                   removed(e, where);
               });
    }

    void folder(const ReportEntry& e) {
        act_on(e, "it was there before the install",
               [&](HeldEntry& entry, const struct stat& st, const std::string& where) {
                   if (!S_ISDIR(st.st_mode))
                       return kept(e, where,
                                   (S_ISREG(st.st_mode) ? "a file" : kind_of(st.st_mode)) +
                                       " now, where the install made a folder");
                   std::vector<std::string> left;
                   // In a dry run the files are still on disk, so names already counted as gone
                   // are left out. With A.DAT gone and SAVE.1 not, only SAVE.1 remains and the
                   // folder is kept.
                   for (const std::string& name : entry.folder_names())
                       if (!gone_paths_.count(where + "/" + name))
                           left.push_back(name);
                   if (left.empty() && !dry_run_) {
                       // Something may have come into the folder after it was listed. Systems
                       // report a folder that is not empty by either of two error codes; both lead
                       // to a fresh listing, so the reason can name what is there.
                       int error = entry.remove_folder();
                       if (error == ENOTEMPTY || error == EEXIST)
                           left = entry.folder_names();
                       else if (error != 0)
                           return failed(e, where, error);
                   }
                   if (!left.empty())
                       return kept(e, where, "not empty: it holds " + some_of(left));
                   removed(e, where);
               });
    }

    // Takes a copy, to sort it. Five names A to E give "A, B, C and 2 more".
    static std::string some_of(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        std::string s;
        for (size_t i = 0; i < names.size() && i < 3; ++i)
            s += (i == 0 ? "" : ", ") + names[i];
        if (names.size() > 3)
            s += " and " + std::to_string(names.size() - 3) + " more";
        return s;
    }

    // Failed removals are among the kept ones here, as failed() goes through kept(). The count of
    // entries gone already does not tell files from folders.
    void summary() const {
        std::string text = std::string(dry_run_ ? "would remove " : "removed ") + plural(removed_files_, "file") +
                           " and " + plural(removed_folders_, "folder") + "; ";
        if (kept_files_ + kept_folders_ == 0)
            text += dry_run_ ? "would keep nothing" : "kept nothing";
        else
            text += std::string(dry_run_ ? "would keep " : "kept ") + plural(kept_files_, "file") + " and " +
                    plural(kept_folders_, "folder") + " (above)";
        if (already_gone_ > 0)
            text += "; " + std::to_string(already_gone_) + (already_gone_ == 1 ? " was" : " were") + " gone already";
        std::printf("%s\n", text.c_str());
    }

    // A reference, so the report must outlive this object; uninstall_command() holds it as a
    // local.
    const InstallReport& report_;
    const bool dry_run_;
    kt::DosDrives drives_;
    std::set<std::string> gone_paths_;  // removed, or to be in a dry run
    size_t removed_files_ = 0, removed_folders_ = 0, kept_files_ = 0, kept_folders_ = 0, already_gone_ = 0;
    bool failed_ = false;
};

}  // namespace

// A second --dry-run, a second path, an empty argument or an unknown option all end in -1, before
// the report is opened. The option may stand before or after the path.
int uninstall_command(const std::vector<std::string>& args) {
    bool dry_run = false;
    std::string report_path;
    for (const std::string& a : args) {
        if (a == "--dry-run" && !dry_run)
            dry_run = true;
        else if (report_path.empty() && !a.empty() && a[0] != '-')
            report_path = a;
        else
            return -1;
    }
    if (report_path.empty())
        return -1;
    InstallReport report;
    try {
        report = read_install_report(report_path);
    } catch (const FormatError& f) {
        throw ToolError{report_path + ": " + f.what()};
    }
    // Puts the report's path in front of what run() throws, since those texts speak of "the
    // report" without naming it.
    try {
        return Uninstall(report, dry_run).run() ? 0 : 1;
    } catch (const ToolError& e) {
        throw ToolError{report_path + ": " + e.text};
    }
}

}  // namespace cmp
