/*
 * Builds the MachineConfig of a run from the settings and the command line's drives. Drive text is
 * split into entries, entries from options replace those of KT_DRIVES with the same letter, and
 * only then are folders mapped and hard disks compared with CD-ROM drives. The current folder, the
 * program's DOS path and the disk limits all depend on the finished map, so they come after it. A
 * value that cannot be used throws ConfigError with the name of its source, and the caller gets no
 * half-filled configuration.
 */
#include "platform/startup/config.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/host/host_paths.h"
#include "platform/iso/cd_images.h"
#include "platform/startup/host_config.h"
#include "platform/startup/settings.h"

namespace kt {
namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Items are trimmed and empty ones dropped, so "C=/a;;" gives one item and ";" none. There is no
// quoting: a folder whose name holds the separator cannot be written.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        std::string item = trim(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!item.empty()) out.push_back(item);
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Returns the drive's index counted from A, so "C" gives 2. A text that is not exactly one
// character becomes 0, which fails the range test like a wrong letter. `entry` is only for the
// message.
int drive_letter(const std::string& s, const char* variable, const std::string& entry) {
    char c = s.size() == 1 ? s[0] : 0;
    c = ascii_upper(c);
    if (c < 'C' || c > 'Z')
        throw ConfigError(std::string(variable) + ": \"" + entry + "\" does not start with a drive letter C to Z");
    return c - 'A';
}

// The folder part by the host's separators: "/a/prog" gives "/a", "/prog" gives "/", and a bare
// name gives ".", the current folder.
std::string folder_of(const std::string& file) {
    size_t slash = file.find_last_of(host_path_separators());
    if (slash == std::string::npos) return ".";
    // A root keeps its separator ("/", "D:\\").
    return slash == 0 || file[slash - 1] == ':' ? file.substr(0, slash + 1) : file.substr(0, slash);
}

// True when `inner` lies below the folder `outer` (both canonical).
bool folder_holds(const std::string& outer, const std::string& inner) {
    // Equal folders do not count as holding each other; check_drives_apart tests that case itself.
    if (inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    const std::string separators = host_path_separators();
    // A common beginning is not enough: "/cd" does not hold "/cd2/x", because '2' follows where a
    // separator must stand. An `outer` that ends in a separator, such as "/", has that boundary
    // already.
    return separators.find(outer.back()) != std::string::npos ||
           separators.find(inner[outer.size()]) != std::string::npos;
}

// The value of a string of decimal digits; false for anything else or for
// a value over `max`.
bool decimal(const std::string& s, uint64_t max, uint64_t& out) {
    // Refuses signs, blanks and an empty string before the conversion.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // A number too large for 64 bits shows in `ec`. `out` may already hold a value over `max` when
    // this returns false, so it counts only on true.
    return ec == std::errc() && end == s.data() + s.size() && out <= max;
}

// Tests the digits itself before calling decimal, so that "12a" is reported as no number and 1000
// with a `max` of 999 as out of range.
uint64_t parse_number(const std::string& s, const char* variable, uint64_t max, const char* range) {
    uint64_t n = 0;
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        throw ConfigError(std::string(variable) + ": \"" + s + "\" is not a number");
    if (!decimal(s, max, n)) throw ConfigError(std::string(variable) + ": \"" + s + "\" is out of range (" + range + ")");
    return n;
}

// Reads "major.minor"; without a dot the minor number is 0, so "6" is 6.00. "6." is refused, since
// its minor part is empty.
void parse_version(const std::string& s, MachineConfig& c) {
    size_t dot = s.find('.');
    std::string major = s.substr(0, dot), minor = dot == std::string::npos ? "0" : s.substr(dot + 1);
    uint64_t high = 0, low = 0;
    // Two digits at most keep the hundredths unambiguous and let both numbers fit in a byte.
    // "1.2.3" fails too, as its minor part would be "2.3".
    if (minor.size() > 2 || !decimal(major, 99, high) || !decimal(minor, 99, low))
        throw ConfigError("KT_DOS_VERSION: \"" + s + "\" is not a version such as 6.22 or 3.20");
    c.dos_major = static_cast<uint8_t>(high);
    // "3.3" is 3.30: the minor number counts hundredths.
    c.dos_minor = static_cast<uint8_t>(low * (minor.size() == 1 ? 10 : 1));
}

// Needs the finished drive map, because a limit for an unmapped letter is refused. If a letter
// comes twice, the later limit replaces the earlier one.
void parse_limits(const std::string& s, MachineConfig& c) {
    for (const std::string& entry : split(s, ';')) {
        size_t colon = entry.find(':');
        if (colon == std::string::npos)
            throw ConfigError("KT_DISK_LIMIT: \"" + entry + "\" is not of the form C:bytes");
        int d = drive_letter(entry.substr(0, colon), "KT_DISK_LIMIT", entry);
        if (!c.drives.mapped(d))
            throw ConfigError("KT_DISK_LIMIT: \"" + entry + "\" names drive " + std::string(1, char('A' + d)) +
                              ":, which is not on the drive map");
        // The maximum is INT64_MAX, so the cast to the signed type cannot change the value.
        c.write_limits[d] = static_cast<int64_t>(
            parse_number(entry.substr(colon + 1), "KT_DISK_LIMIT", INT64_MAX, "0 to 9223372036854775807 bytes"));
    }
}

}  // namespace

// Checks the form only and leaves the question whether a folder exists to map_drive_entries. The
// list may be empty, which each caller judges for itself.
std::vector<DriveEntry> parse_drive_entries(const std::string& value, const std::string& source) {
    std::vector<DriveEntry> entries;
    std::array<bool, DRIVE_COUNT> seen{};
    for (const std::string& entry : split(value, ';')) {
        // Splits at the first '=', so a folder's name may contain one.
        size_t eq = entry.find('=');
        if (eq == std::string::npos)
            throw ConfigError(source + ": \"" + entry + "\" is not of the form C=/folder or D=cd:/folder");
        int d = drive_letter(trim(entry.substr(0, eq)), source.c_str(), entry);
        if (seen[d]) throw ConfigError(source + ": drive " + std::string(1, char('A' + d)) + ": is given twice");
        seen[d] = true;
        std::string folder = trim(entry.substr(eq + 1));
        // The prefix counts in either case: "D=CD:/x" is a CD-ROM over "/x". The length is tested
        // first so that a short name is not read past its end.
        bool cdrom = folder.size() >= 3 && ascii_upper(folder[0]) == 'C' && ascii_upper(folder[1]) == 'D' && folder[2] == ':';
        if (cdrom) folder = folder.substr(3);
        // Comes after the prefix is cut off, so that "D=cd:" is refused as well as "D=".
        if (folder.empty()) throw ConfigError(source + ": \"" + entry + "\" names no folder");
        entries.push_back({d, folder, cdrom, source});
    }
    return entries;
}

namespace {
// Maps the entries in order and stops at the first that fails; those before it stay mapped in
// `drives`. The entry's source lets the message blame the option or the variable that gave it.
void map_drive_entries(const std::vector<DriveEntry>& entries, DosDrives& drives) {
    for (const DriveEntry& e : entries)
        if (!drives.map(e.drive, e.folder, e.cdrom))
            throw ConfigError(e.source + ": \"" + e.folder + "\" (drive " + std::string(1, char('A' + e.drive)) +
                              ":) is " +
                              (e.cdrom && mounts_cd_images() ? "neither an existing folder nor an ISO 9660 image"
                                                             : "not an existing folder"));
}
}  // namespace

void parse_drive_map(const std::string& value, DosDrives& drives) {
    const std::vector<DriveEntry> entries = parse_drive_entries(value, "KT_DRIVES");
    // A value of nothing but separators, such as ";", ends here.
    if (entries.empty()) throw ConfigError("KT_DRIVES: no drive given");
    map_drive_entries(entries, drives);
}

// Compares each hard disk with each CD-ROM drive by the text of their roots, which works only on
// canonical names. Two hard disks over one folder are not compared.
void check_drives_apart(const DosDrives& drives) {
    for (int disk = 2; disk < DRIVE_COUNT; ++disk) {
        const Drive* h = drives.drive(disk);
        if (!h || h->cdrom) continue;
        for (int cd = 2; cd < DRIVE_COUNT; ++cd) {
            const Drive* c = drives.drive(cd);
            // An image file is no folder a hard disk could write into.
            if (!c || !c->cdrom || !host_not_a_file(c->root)) continue;
            // Seen from the hard disk: C: over /home/u and a CD over /home/u/cd gives "holds", the
            // reverse "lies inside". Null means the two are apart.
            const char* relation = h->root == c->root               ? "is the same folder as"
                                   : folder_holds(h->root, c->root) ? "holds"
                                   : folder_holds(c->root, h->root) ? "lies inside"
                                                                    : nullptr;
            if (!relation) continue;
            throw ConfigError("the hard disk " + std::string(1, char('A' + disk)) + ": (" + h->root + ") " + relation +
                              " the CD-ROM drive " + std::string(1, char('A' + cd)) + ": (" + c->root +
                              "); an install there could overwrite the CD's own files");
        }
    }
}

std::string dos_program_path_for(const DosDrives& drives, const std::string& host_program) {
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole text is the
    // name.
    std::string name = host_program.substr(host_program.find_last_of(host_path_separators()) + 1);
    if (name.find('.') == std::string::npos) name += ".EXE";
    name = dos_name(name);
    auto place = drives.locate_host(folder_of(host_program));
    if (place) {
        std::string path(1, static_cast<char>('A' + place->drive));
        path += ":\\";
        // With C: over /home/u, the program /home/u/games/setup becomes C:\GAMES\SETUP.EXE.
        for (const std::string& p : place->parts) path += dos_name(p) + "\\";
        return path + name;
    }
    int d = drives.first_cdrom();
    if (d < 0) d = drives.first_mapped();
    // With nothing mapped at all the path still gets a letter: 2 is C:.
    if (d < 0) d = 2;
    return std::string(1, static_cast<char>('A' + d)) + ":\\" + name;
}

MachineConfig config_from_environment(const std::string& host_program, EnvFn env,
                                      const std::vector<DriveOption>& drive_options) {
    // Replaced before `get` copies it, so all reads below go through the same function.
    if (!env) env = setting;
    auto get = [env](const char* name) -> std::string {
        const char* v = env(name);
        // An unset variable and an empty one are the same from here on.
        return v ? v : "";
    };
    MachineConfig c;
    const std::string map = get("KT_DRIVES");
    std::vector<DriveEntry> entries;
    if (!map.empty()) {
        entries = parse_drive_entries(map, "KT_DRIVES");
        // An empty KT_DRIVES means the default map, but one with only separators was meant as a
        // map and is refused.
        if (entries.empty()) throw ConfigError("KT_DRIVES: no drive given");
    }
    // An option's drive takes the place of the setting's.
    std::array<bool, DRIVE_COUNT> by_option{};
    for (const DriveOption& o : drive_options) {
        for (const DriveEntry& e : parse_drive_entries(o.entry, o.option)) {
            // Kept apart from `entries` so that an option may replace a drive of KT_DRIVES but not
            // one from another option.
            if (by_option[e.drive])
                throw ConfigError(o.option + ": drive " + std::string(1, char('A' + e.drive)) + ": is given twice");
            by_option[e.drive] = true;
            // With KT_DRIVES "C=/a;D=cd:/b" and --cd /c, the old D: goes and the list becomes C:
            // over /a and the CD over /c.
            std::erase_if(entries, [&e](const DriveEntry& old) { return old.drive == e.drive; });
            entries.push_back(e);
        }
    }
    // The default drives go in before the options' entries, so that an option has the last word on
    // its letter.
    if (map.empty()) map_default_drives(c.drives, host_program, env);
    map_drive_entries(entries, c.drives);
    // The default map puts the program's own folder as the CD wherever it
    // lies, often inside the home folder: only a map someone gave is checked.
    if (!map.empty() || !drive_options.empty()) check_drives_apart(c.drives);
    const std::string cwd = host_current_folder();
    // The run starts where the user stands if that folder is on the map. Otherwise it starts on
    // the first hard disk, and on the first mapped drive only if there is no hard disk.
    if (cwd.empty() || !c.drives.enter_host_folder(cwd)) {
        int first_disk = -1;
        for (int d = 2; d < DRIVE_COUNT && first_disk < 0; ++d)
            if (c.drives.mapped(d) && !c.drives.drive(d)->cdrom) first_disk = d;
        c.drives.select(first_disk >= 0 ? first_disk : c.drives.first_mapped());
    }
    c.program_path = dos_program_path_for(c.drives, host_program);

    if (std::string v = get("KT_DOS_VERSION"); !v.empty()) parse_version(v, c);
    if (std::string v = get("KT_COUNTRY"); !v.empty()) {
        const std::string name = setting_name("KT_COUNTRY");  // --country or KT_COUNTRY
        uint64_t n = parse_number(v, name.c_str(), 999, "a country code 1 to 999");
        // parse_number checks only the upper bound, so 0 is refused here. At most 999, the code
        // fits the 16-bit field.
        if (n < 1) throw ConfigError(name + ": \"" + v + "\" is out of range (a country code 1 to 999)");
        c.country = static_cast<uint16_t>(n);
    } else {
        // Gets the same `env`, so a test's own variables decide the country too.
        c.country = host_country(env);
    }
    if (std::string v = get("KT_MOUSE"); !v.empty()) {
        // Both words must match exactly, in lower case. "present" is accepted and leaves the
        // field's initial value.
        if (v == "none")
            c.mouse = false;
        else if (v != "present")
            throw ConfigError("KT_MOUSE: \"" + v + "\" is neither none nor present");
    }
    if (std::string v = get("KT_DISK_LIMIT"); !v.empty()) parse_limits(v, c);
    // Only the path is taken here; build_machine opens the file, and an empty path means no
    // report.
    c.report_path = get("KT_REPORT");
    return c;
}

}  // namespace kt
