// The in-memory file system's answers to the seam's calls, with the faults
// and the budget of its options.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "mem_host_fs_node.h"

namespace kt_test {

using kt::EntryKind;
using kt::HostError;
using kt::HostHandle;

namespace {

using Child = MemHostFs::Node::Child;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(int64_t days, int& year, int& month, int& day) {
    // Moves day 0 to 1 March of year 0, so a leap day ends its year. Day 0 becomes 719468: era 4,
    // doe 135080, yoe 369, doy 306, mp 10, which gives 1 January 1970.
    days += 719468;
    // Division rounds toward zero, so a negative count is shifted first to round down: -1 gives
    // era -1, and doe stays within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Years here begin in March, so January and February belong to the next civil year.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

void MemHostFs::fail(FsCall call, unsigned nth, HostError error) { faults_.push_back(Fault{call, nth, error}); }

// Counts the call even when it then fails. `error` is written only when a fault trips, so callers
// read it only after true.
bool MemHostFs::faulted(FsCall call, HostError& error) {
    ++calls_[static_cast<int>(call)];
    for (auto it = faults_.begin(); it != faults_.end(); ++it)
        if (it->call == call && --it->left == 0) {
            error = it->error;
            // The error is copied out before this erase, which ends the loop at once because it
            // invalidates `it`.
            faults_.erase(it);
            return true;
        }
    return false;
}

// The pointer goes into a map node, so it survives other handles being opened or closed, but not
// the closing of `h`.
MemHostFs::Open* MemHostFs::handle(HostHandle h) {
    auto it = open_.find(h);
    return it == open_.end() ? nullptr : &it->second;
}

// Null for an unknown handle and for one on a file alike; callers answer both with Other. The open
// entry keeps the node alive behind the raw pointer.
MemHostFs::Node* MemHostFs::folder_of(HostHandle h) {
    Open* o = handle(h);
    return o && o->node->kind == EntryKind::Folder ? o->node.get() : nullptr;
}

// Handles are never used twice, so a call on a closed one is seen.
HostHandle MemHostFs::add(Open open) {
    open_.emplace(next_handle_, std::move(open));
    return next_handle_++;
}

// ------------------------------------------------------------ the seam

HostError MemHostFs::open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) {
    // Cleared before the first check, so no failure leaves a stale handle with the caller.
    folder = kt::NO_HOST_HANDLE;
    if (HostError e; faulted(FsCall::OpenRoot, e)) return e;
    if (!canonical(path, canonical_path)) return HostError::NotFound;
    // find_path() does not follow links, so it must be given the canonical path, where they are
    // already resolved.
    std::shared_ptr<Node> node = find_path(canonical_path);
    if (!node || node->kind != EntryKind::Folder) return HostError::NotFolder;
    folder = add(Open{node, true, false, 0});
    return HostError::None;
}

// Links followed, "." and ".." taken away, each name in its own spelling.
bool MemHostFs::canonical(const std::string& path, std::string& out) {
    if (path.empty() || path[0] != '/') return false;
    std::deque<std::string> pending;
    for (const std::string& p : path_names(path)) pending.push_back(p);
    // Nodes are kept beside the names so that ".." steps back from where a link led, not from its
    // text: with /c/l linking to /d/e, /c/l/../x becomes /d/x.
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> resolved;
    for (int hops = 0; !pending.empty();) {
        const std::string part = pending.front();
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to take away and stays there.
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        const Node& here = resolved.empty() ? *root_ : *resolved.back().second;
        if (here.kind != EntryKind::Folder) return false;
        const Child* child = nullptr;
        std::shared_ptr<Node> node = lookup(here, part);
        // lookup() gives the node but not its spelling, so the entry is searched again for its
        // stored name. A null node matches no entry and leaves `child` null.
        for (const Child& c : here.children)
            if (c.node == node) child = &c;
        if (!child) return false;
        if (child->node->kind == EntryKind::Link) {
            // Counts links over the whole path, so a link that leads back to itself ends in false
            // instead of looping.
            if (++hops > 40) return false;
            const std::vector<std::string> target = path_names(child->node->target);
            // An absolute target starts again at the root. A relative one goes on from the folder
            // that holds the link, since the link itself is not put in `resolved`.
            if (!child->node->target.empty() && child->node->target[0] == '/') resolved.clear();
            // The target's names go ahead of what is left of the path, so they are resolved first,
            // links among them included.
            pending.insert(pending.begin(), target.begin(), target.end());
            continue;
        }
        resolved.emplace_back(child->name, child->node);
    }
    out.clear();
    for (const auto& [name, node] : resolved) out += "/" + name;
    if (out.empty()) out = "/";
    return true;
}

// `name` is one entry of `dir`, not a path. Links are refused rather than followed; only
// canonical() follows them.
HostError MemHostFs::open_folder(HostHandle dir, const std::string& name, HostHandle& folder) {
    folder = kt::NO_HOST_HANDLE;
    if (HostError e; faulted(FsCall::OpenFolder, e)) return e;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) return HostError::NotFound;
    if (node->kind == EntryKind::Link) return HostError::IsLink;
    if (node->kind != EntryKind::Folder) return HostError::NotFolder;
    folder = add(Open{node, true, false, 0});
    return HostError::None;
}

namespace {

kt::HostEntry entry_of(const MemHostFs::Node& n, uint64_t volume, bool read_only_medium) {
    kt::HostEntry e;
    e.kind = n.kind;
    e.size = n.kind == EntryKind::File ? n.data.size() : 0;
    e.mtime = n.mtime;
    // A read-only medium marks its files only; folders and links show their own flag.
    e.read_only = n.read_only || (read_only_medium && n.kind == EntryKind::File);
    e.volume = volume;
    e.object = n.object;
    return e;
}

}  // namespace

// Describes a link itself, without following it. `entry` is left as it was on failure.
HostError MemHostFs::stat(HostHandle dir, const std::string& name, kt::HostEntry& entry) {
    if (HostError e; faulted(FsCall::Stat, e)) return e;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) return HostError::NotFound;
    entry = entry_of(*node, volume_, options_.read_only);
    return HostError::None;
}

// Works from the node the handle holds, so it still answers after the name has been removed or
// renamed.
HostError MemHostFs::stat(HostHandle h, kt::HostEntry& entry) {
    if (HostError e; faulted(FsCall::Stat, e)) return e;
    Open* o = handle(h);
    if (!o) return HostError::Other;
    entry = entry_of(*o->node, volume_, options_.read_only);
    return HostError::None;
}

const std::vector<std::string>* MemHostFs::names(HostHandle folder) {
    if (HostError e; faulted(FsCall::Names, e)) return nullptr;
    Node* d = folder_of(folder);
    if (!d) return nullptr;
    // One list serves all folders: the next successful names() call overwrites it, so a caller
    // that needs it longer must copy it. Later changes to the folder do not show in it.
    listing_.clear();
    for (const Child& c : d->children) listing_.push_back(c.name);
    return &listing_;
}

HostError MemHostFs::open_file(HostHandle dir, const std::string& name, kt::HostAccess access, HostHandle& file) {
    file = kt::NO_HOST_HANDLE;
    if (HostError e; faulted(FsCall::OpenFile, e)) return e;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) return HostError::NotFound;
    if (node->kind == EntryKind::Link) return HostError::IsLink;
    if (node->kind != EntryKind::File) return HostError::NotRegular;
    const bool writes = access != kt::HostAccess::Read;
    // Write access is checked here, at opening; write() and truncate_here() look only at the
    // handle's own flag.
    if (writes && (options_.read_only || node->read_only)) return HostError::Denied;
    file = add(Open{node, access != kt::HostAccess::Write, writes, 0});
    return HostError::None;
}

HostError MemHostFs::create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) {
    file = kt::NO_HOST_HANDLE;
    if (HostError e; faulted(FsCall::CreateFile, e)) return e;
    if (options_.read_only) return HostError::Denied;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    // Only new files are made: whatever holds the name (a file, a folder, a
    // link, or on an aliasing volume a long name whose alias this is) stays.
    if (taken(*d, name)) return HostError::Exists;
    std::shared_ptr<Node> node = make_entry(*d, name, EntryKind::File);
    // The new handle can write even when the file is made read-only; the flag stops later opens
    // for writing.
    node->read_only = read_only;
    file = add(Open{node, true, true, 0});
    return HostError::None;
}

HostError MemHostFs::read(HostHandle file, void* buffer, size_t count, size_t& done) {
    done = 0;
    if (HostError e; faulted(FsCall::Read, e)) return e;
    Open* o = handle(file);
    if (!o || o->node->kind != EntryKind::File) return HostError::Other;
    if (!o->readable) return HostError::Denied;
    const std::string& data = o->node->data;
    // With 10 bytes, position 8 and count 5, this gives 2. At or past the end `done` stays 0 and
    // the answer is None, which is how the end of the file shows.
    if (o->position < data.size()) done = static_cast<size_t>(std::min<uint64_t>(count, data.size() - o->position));
    if (done) std::memcpy(buffer, data.data() + o->position, done);
    o->position += done;
    return HostError::None;
}

// What the budget cannot take is not written: a short count and NoSpace.
HostError MemHostFs::write(HostHandle file, const void* buffer, size_t count, size_t& done) {
    done = 0;
    if (HostError e; faulted(FsCall::Write, e)) return e;
    Open* o = handle(file);
    if (!o || o->node->kind != EntryKind::File) return HostError::Other;
    if (!o->writable) return HostError::Denied;
    std::string& data = o->node->data;
    const uint64_t room_end = data.size() + options_.free_bytes;  // the file may grow to here
    // Overwriting bytes the file already has costs nothing; only growth is limited. With 10 bytes,
    // 5 free, position 8 and count 20, `end` is 15: 7 bytes are written, 5 are charged and the
    // answer is NoSpace.
    const uint64_t end = std::min<uint64_t>(o->position + count, std::max<uint64_t>(room_end, data.size()));
    if (end > o->position) {
        done = static_cast<size_t>(end - o->position);
        if (end > data.size()) {
            // Charged before the resize, while data.size() is still the old length. After a seek
            // past the end the gap is charged too, and resize fills it with zeros.
            options_.free_bytes -= end - data.size();
            data.resize(static_cast<size_t>(end));
        }
        std::memcpy(data.data() + o->position, buffer, done);
        o->position = end;
    }
    o->node->mtime = options_.now;
    return done < count ? HostError::NoSpace : HostError::None;
}

// `whence` is 0 for the start, 1 for the current position and 2 for the end: with 10 bytes, offset
// -3 from the end gives 7. Going past the end is allowed and does not grow the file.
HostError MemHostFs::seek(HostHandle file, int64_t offset, int whence, uint64_t& position) {
    if (HostError e; faulted(FsCall::Seek, e)) return e;
    Open* o = handle(file);
    if (!o || o->node->kind != EntryKind::File || whence < 0 || whence > 2) return HostError::Other;
    const int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<int64_t>(o->position)
                                                       : static_cast<int64_t>(o->node->data.size());
    if (base + offset < 0) return HostError::Other;
    o->position = static_cast<uint64_t>(base + offset);
    position = o->position;
    return HostError::None;
}

// Makes the position the file's new length, so it may cut the file or extend it with zeros.
HostError MemHostFs::truncate_here(HostHandle file) {
    if (HostError e; faulted(FsCall::Truncate, e)) return e;
    Open* o = handle(file);
    if (!o || o->node->kind != EntryKind::File) return HostError::Other;
    if (!o->writable) return HostError::Denied;
    std::string& data = o->node->data;
    if (o->position > data.size() + options_.free_bytes) return HostError::NoSpace;
    // Adds before subtracting so the unsigned sum cannot drop below zero, given the check above.
    // With 5 free and 10 bytes, cutting to 3 leaves 12 free and extending to 14 leaves 1.
    options_.free_bytes = options_.free_bytes + data.size() - o->position;
    data.resize(static_cast<size_t>(o->position));
    o->node->mtime = options_.now;
    return HostError::None;
}

// A failed close still closes, as on Linux.
HostError MemHostFs::close(HostHandle h) {
    HostError fault = HostError::None;
    // The result is not needed: `fault` stays None unless a fault trips, and the handle is erased
    // either way.
    faulted(FsCall::Close, fault);
    // An unknown handle answers Other even when a fault was due. Erasing the last handle on a
    // removed file frees its bytes.
    if (open_.erase(h) == 0) return HostError::Other;
    return fault;
}

HostError MemHostFs::remove(HostHandle dir, const std::string& name) {
    if (HostError e; faulted(FsCall::Remove, e)) return e;
    if (options_.read_only) return HostError::Denied;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) return HostError::NotFound;
    if (node->kind == EntryKind::Folder) return HostError::Denied;
    // Links and FIFO-like entries hold no data, so they give nothing back.
    options_.free_bytes += node->data.size();
    detach(*d, *node);
    return HostError::None;
}

HostError MemHostFs::make_folder(HostHandle dir, const std::string& name) {
    if (HostError e; faulted(FsCall::MakeFolder, e)) return e;
    if (options_.read_only) return HostError::Denied;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    // Uses taken() rather than lookup(), so a name that is only another entry's alias is refused
    // too.
    if (taken(*d, name)) return HostError::Exists;
    make_entry(*d, name, EntryKind::Folder);
    return HostError::None;
}

HostError MemHostFs::rename(HostHandle from_dir, const std::string& from, HostHandle to_dir, const std::string& to) {
    if (HostError e; faulted(FsCall::Rename, e)) return e;
    if (options_.read_only) return HostError::Denied;
    Node *a = folder_of(from_dir), *b = folder_of(to_dir);
    if (!a || !b) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*a, from);
    if (!node) return HostError::NotFound;
    std::shared_ptr<Node> old = lookup(*b, to);
    if (!old && taken(*b, to)) return HostError::Exists;  // another file's alias
    // Handled before the replacing below, which would credit the budget with bytes that are still
    // in use.
    if (old == node && a == b) {
        // Another spelling of the same entry: only the name changes.
        detach(*a, *node);
        // Attached after the detach, so the new alias is chosen without the old entry in the way.
        // The entry moves to the end of the folder's order.
        attach(*a, to, node);
        return HostError::None;
    }
    if (node->kind == EntryKind::Folder) {
        // A folder never goes below itself.
        std::function<bool(const Node&)> holds = [&](const Node& n) {
            if (&n == b) return true;
            return std::any_of(n.children.begin(), n.children.end(), [&](const Child& c) { return holds(*c.node); });
        };
        // Also true when the target folder is `node` itself. Moving /a into /a/b would cut the
        // whole branch off from the root.
        if (holds(*node)) return HostError::Other;
    }
    // A file may replace a file, and a folder an empty folder; the other pairings are refused
    // before anything changes.
    if (old) {
        if (old->kind == EntryKind::Folder) {
            if (node->kind != EntryKind::Folder) return HostError::Denied;
            if (!old->children.empty()) return HostError::Exists;
        } else if (node->kind == EntryKind::Folder) {
            return HostError::NotFolder;
        }
        options_.free_bytes += old->data.size();
        detach(*b, *old);
    }
    detach(*a, *node);
    // The node itself moves, so its object number, bytes and open handles carry over, while its
    // alias is made anew for the target folder.
    attach(*b, to, node);
    return HostError::None;
}

bool MemHostFs::disk_space(const std::string& folder, kt::HostDiskSpace& out) {
    if (HostError e; faulted(FsCall::DiskSpace, e)) return false;
    std::string place;
    if (!canonical(folder, place)) return false;
    out.total = options_.total_bytes;
    out.available = options_.read_only ? 0 : options_.free_bytes;
    return true;
}

kt::HostTime MemHostFs::local_time(int64_t mtime) {
    kt::HostTime t;
    // Rounds down for times before 1970: -1 gives day -1 and 86399 seconds, so 23:59:59 on 31
    // December 1969.
    const int64_t days = (mtime >= 0 ? mtime : mtime - 86399) / 86400;
    const int64_t secs = mtime - days * 86400;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

}  // namespace kt_test
