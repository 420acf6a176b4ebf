/*
 * Answers a wildcard search by taking a sorted snapshot of the matching entries at find-first and
 * handing them out one per call. The caller's record carries only the search's id and a marker
 * byte in its reserved bytes; the matches and the place among them stay in a ring of slots here.
 * find_next() goes from the record to the slot and checks that the slot still belongs to that id,
 * so a search whose slot was reused simply ends.
 */
#include "platform/dos/dos_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/dos_names.h"

namespace kt {

namespace {

constexpr uint8_t SEARCH_MAGIC = 0x4B;

// Splits at the last dot: "A.B.C" gives "A.B" and "C", and a name without a dot has an empty
// extension.
void split_name(std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

// "AB?" matches "AB" and "ABC" but not "ABCD", which is longer than the pattern. Whatever follows
// a '*' in the part is ignored.
bool match_part(std::string_view pat, std::string_view s) {
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] == '*') return true;
        if (i >= s.size()) {
            if (pat[i] != '?') return false;
            continue;
        }
        if (pat[i] != '?' && ascii_upper(pat[i]) != ascii_upper(s[i])) return false;
    }
    return s.size() <= pat.size();
}

// The year has 7 bits counted from 1980, hence the cap at 2107, and seconds are halved to fit 5
// bits. 1995-08-14 13:45:31 packs to date 0x1F0E and time 0x6DAF.
void put_dos_time(HostTime t, DosFindData& f) {
    if (t.year < 1980) t = HostTime{};
    if (t.year > 1980 + 127) t.year = 1980 + 127;
    f.time = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
    f.date = static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
}

// The find-first record of one host entry, when it matches the pattern and
// the attributes asked for. Links are not listed: they are never followed.
// Nor is a name DOS cannot be given whole: cut to fit, it would lead
// nowhere or to another file.
// `mtime` gets the entry's time, for the record's stamp.
std::optional<DosFindData> describe_entry(HostFs& fs, HostHandle folder, const std::string& host_name,
                                          const Drive& d, uint16_t attributes, const std::string& pattern,
                                          int64_t& mtime) {
    // The tests on the name come before the stat, so entries that can't match cost no host call.
    if (!fits_dos_name(host_name)) return std::nullopt;
    const std::string name = dos_name(host_name);
    if (!dos_pattern_match(pattern, name)) return std::nullopt;
    HostEntry e;
    if (fs.stat(folder, host_name, e) != HostError::None) return std::nullopt;
    bool is_dir = e.kind == EntryKind::Folder;
    // The attributes only decide whether folders appear; ordinary files are listed whatever was
    // asked for.
    if (is_dir && !(attributes & DOS_ATTR_DIRECTORY)) return std::nullopt;
    if (!is_dir && e.kind != EntryKind::File) return std::nullopt;
    DosFindData f{};
    f.attributes = is_dir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!is_dir && (d.cdrom || e.read_only)) f.attributes |= DOS_ATTR_READONLY;
    mtime = e.mtime;
    f.size = is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(e.size, 0xFFFFFFFFu));
    // fits_dos_name() keeps the name shorter than the field, and the record started zeroed, so the
    // text stays terminated.
    std::memcpy(f.name, name.data(), name.size());
    return f;
}

}  // namespace

// "*.*" matches "README" because '*' accepts an empty extension, while "*" alone has an empty
// extension part and so rejects "A.TXT".
bool dos_pattern_match(std::string_view pattern, std::string_view name) {
    std::string_view pb, pe, nb, ne;
    split_name(pattern, pb, pe);
    split_name(name, nb, ne);
    return match_part(pb, nb) && match_part(pe, ne);
}

DosSearches::DosSearches(const DosDrives& drives) : drives_(drives), fs_(drives.fs()) {
    searches_.resize(SEARCHES_KEPT);
}

uint16_t DosSearches::find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    if (!found) return DOSERR_INVALID_FUNCTION;
    ResolvedPath r;
    if (uint16_t err = drives_.resolve(pattern, r, true)) return err;
    // A path that names just the root leaves no pattern to match. Only the volume attribute by
    // itself is turned away; combined with others it searches as usual.
    if (r.last.empty() || attributes == DOS_ATTR_VOLUME) return DOSERR_NO_MORE_FILES;
    const Drive* d = drives_.drive(r.drive);
    const std::vector<std::string>* listed = fs_.names(r.folder->get());
    if (!listed) return DOSERR_PATH_NOT_FOUND;
    // The search takes the place of the oldest one kept.
    const uint32_t id = next_search_++;
    // Search 65 lands in slot 1 and replaces search 1, whose records then fail the id check in
    // find_next().
    Search& search = searches_[id % SEARCHES_KEPT];
    search.id = id;
    search.matches.clear();
    search.next = 0;
    for (const std::string& name : *listed) {
        int64_t mtime = 0;
        if (auto f = describe_entry(fs_, r.folder->get(), name, *d, attributes, r.last, mtime)) {
            put_dos_time(local_time(mtime), *f);
            search.matches.push_back(*f);
        }
    }
    // The order the program sees doesn't depend on how the host lists the folder.
    std::sort(search.matches.begin(), search.matches.end(),
              [](const DosFindData& x, const DosFindData& y) { return std::strcmp(x.name, y.name) < 0; });
    std::memset(found, 0, sizeof *found);
    std::memcpy(found->reserved, &id, sizeof id);
    found->reserved[4] = SEARCH_MAGIC;
    return next_match(search, found);
}

HostTime DosSearches::local_time(int64_t mtime) {
    // The flag is needed because time_of_ starts at 0, which is itself a possible file time.
    if (!time_known_ || time_of_ != mtime) {
        time_ = fs_.local_time(mtime);
        time_of_ = mtime;
        time_known_ = true;
    }
    return time_;
}

uint16_t DosSearches::next_match(Search& search, DosFindData* found) {
    if (search.next >= search.matches.size()) return DOSERR_NO_MORE_FILES;
    const DosFindData& f = search.matches[search.next++];
    // Fields are copied singly to leave `reserved` alone; overwriting it would lose the id that
    // the next call needs.
    found->attributes = f.attributes;
    found->time = f.time;
    found->date = f.date;
    found->size = f.size;
    std::memcpy(found->name, f.name, sizeof found->name);
    return 0;
}

uint16_t DosSearches::find_next(DosFindData* found) {
    if (!found || found->reserved[4] != SEARCH_MAGIC) return DOSERR_NO_MORE_FILES;
    uint32_t id;
    std::memcpy(&id, found->reserved, sizeof id);
    Search& search = searches_[id % SEARCHES_KEPT];
    // A slot not yet used has id 0, so without the second test a record holding 0 would pass as a
    // real search.
    if (search.id != id || id == 0) return DOSERR_NO_MORE_FILES;
    return next_match(search, found);
}

}  // namespace kt
