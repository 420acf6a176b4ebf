#include "mem_host_fs.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

namespace kt_test {

using kt::EntryKind;
using kt::HostError;
using kt::HostHandle;

struct MemHostFs::Node {
    struct Child {
        std::string name, alias;  // alias: "" unless made in alias mode
        std::shared_ptr<Node> node;
    };
    EntryKind kind = EntryKind::Folder;
    std::string data;    // a file's bytes
    std::string target;  // a link's
    bool read_only = false;
    int64_t mtime = 0;
    uint64_t object = 0;
    std::vector<Child> children;  // in the order they were made: the folder's own order
};

struct MemHostFs::Open {
    std::shared_ptr<Node> node;  // held: a removed file stays readable while open
    bool readable = false, writable = false;
    uint64_t position = 0;
};

namespace {

using Child = MemHostFs::Node::Child;

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string folded(std::string s) {
    for (char& c : s) c = fold(c);
    return s;
}

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// An 8.3 name needs no alias: a base of 1 to 8 and an extension of up to 3
// characters that a short name may hold.
bool is_short_name(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot != name.rfind('.')) return false;
    const size_t base = dot == std::string::npos ? name.size() : dot;
    const size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base < 1 || base > 8 || ext > 3 || (dot != std::string::npos && ext == 0)) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x80 || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
    }
    return true;
}

// A long name's characters as a short name may hold them: upper case,
// without blanks and dots, the few it refuses as '_'.
std::string short_chars(const std::string& s) {
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == '.') continue;
        out += std::strchr("+,;=[]", c) ? '_' : fold(ch);
    }
    return out;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

uint64_t next_volume = 1;  // each file system its own volume, as two disks have

}  // namespace

MemHostFs::MemHostFs(MemFsOptions options)
    : options_(options), root_(std::make_shared<Node>()), volume_(next_volume++) {
    if (options_.short_aliases) options_.case_sensitive = false;
    root_->object = next_object_++;
    root_->mtime = options_.now;
}

MemHostFs::~MemHostFs() = default;

// ------------------------------------------------------------ the tree

std::shared_ptr<MemHostFs::Node> MemHostFs::lookup(const Node& folder, const std::string& name) const {
    for (const Child& c : folder.children)
        if (c.name == name) return c.node;
    if (options_.case_sensitive) return nullptr;
    const std::string want = folded(name);
    for (const Child& c : folder.children)
        if (folded(c.name) == want) return c.node;
    if (!options_.short_aliases) return nullptr;
    for (const Child& c : folder.children)
        if (!c.alias.empty() && c.alias == want) return c.node;
    return nullptr;
}

// The alias a Windows volume gives a long name in `folder`: the name's
// first characters, "~" and the first free number, and up to three of its
// extension's.
std::string MemHostFs::alias_in(const Node& folder, const std::string& name) const {
    if (!options_.short_aliases || is_short_name(name)) return "";
    const size_t dot = name.rfind('.');
    const bool has_ext = dot != std::string::npos && dot > 0;
    std::string base = short_chars(has_ext ? name.substr(0, dot) : name);
    const std::string ext = has_ext ? short_chars(name.substr(dot + 1)).substr(0, 3) : "";
    if (base.empty()) base = "_";
    for (unsigned n = 1;; ++n) {
        const std::string tail = "~" + std::to_string(n);
        const std::string alias = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
        const bool taken = std::any_of(folder.children.begin(), folder.children.end(),
                                       [&](const Child& c) { return folded(c.name) == alias || c.alias == alias; });
        if (!taken) return alias;
    }
}

void MemHostFs::attach(Node& folder, const std::string& name, std::shared_ptr<Node> node) {
    std::string alias = alias_in(folder, name);
    folder.children.push_back(Child{name, std::move(alias), std::move(node)});
    folder.mtime = options_.now;
}

std::shared_ptr<MemHostFs::Node> MemHostFs::make_entry(Node& folder, const std::string& name, EntryKind kind) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->object = next_object_++;
    node->mtime = options_.now;
    attach(folder, name, node);
    return node;
}

void MemHostFs::detach(Node& folder, const Node& child) {
    auto& kids = folder.children;
    kids.erase(std::remove_if(kids.begin(), kids.end(), [&](const Child& c) { return c.node.get() == &child; }),
               kids.end());
    folder.mtime = options_.now;
}

// The folder holding `path`'s last name, made on the way when asked to; null
// when a name on the way is missing or no folder.
std::shared_ptr<MemHostFs::Node> MemHostFs::walk(const std::string& path, bool make_folders) {
    std::shared_ptr<Node> at = root_;
    std::vector<std::string> parts = split(path);
    if (!parts.empty()) parts.pop_back();
    for (const std::string& part : parts) {
        std::shared_ptr<Node> next = lookup(*at, part);
        if (!next && make_folders) next = make_entry(*at, part, EntryKind::Folder);
        if (!next || next->kind != EntryKind::Folder) return nullptr;
        at = next;
    }
    return at;
}

std::shared_ptr<MemHostFs::Node> MemHostFs::find_path(const std::string& path) const {
    std::shared_ptr<Node> at = root_;
    for (const std::string& part : split(path)) {
        if (at->kind != EntryKind::Folder) return nullptr;
        at = lookup(*at, part);
        if (!at) return nullptr;
    }
    return at;
}

void MemHostFs::put_file(const std::string& path, const std::string& bytes, bool read_only) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (!folder) return;
    const std::string name = split(path).back();
    std::shared_ptr<Node> file = lookup(*folder, name);
    if (file && file->kind != EntryKind::File) {
        detach(*folder, *file);
        file = nullptr;
    }
    if (!file) file = make_entry(*folder, name, EntryKind::File);
    // Set up as the host's tools would: the budget is charged, never refused.
    options_.free_bytes += file->data.size();
    options_.free_bytes -= std::min<uint64_t>(options_.free_bytes, bytes.size());
    file->data = bytes;
    file->read_only = read_only;
    file->mtime = options_.now;
}

void MemHostFs::put_folder(const std::string& path) {
    std::shared_ptr<Node> at = root_;
    for (const std::string& part : split(path)) {
        std::shared_ptr<Node> next = lookup(*at, part);
        if (!next) next = make_entry(*at, part, EntryKind::Folder);
        if (next->kind != EntryKind::Folder) return;
        at = next;
    }
}

void MemHostFs::put_link(const std::string& path, const std::string& target) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (folder && !lookup(*folder, split(path).back()))
        make_entry(*folder, split(path).back(), EntryKind::Link)->target = target;
}

void MemHostFs::put_fifo(const std::string& path) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (folder && !lookup(*folder, split(path).back())) make_entry(*folder, split(path).back(), EntryKind::Other);
}

std::optional<std::string> MemHostFs::contents(const std::string& path) const {
    std::shared_ptr<Node> n = find_path(path);
    if (!n || n->kind != EntryKind::File) return std::nullopt;
    return n->data;
}

std::optional<EntryKind> MemHostFs::kind(const std::string& path) const {
    std::shared_ptr<Node> n = find_path(path);
    if (!n) return std::nullopt;
    return n->kind;
}

bool MemHostFs::move(const std::string& from, const std::string& to) {
    std::shared_ptr<Node> from_folder = walk(from, false), to_folder = walk(to, false);
    if (split(from).empty() || split(to).empty() || !from_folder || !to_folder) return false;
    std::shared_ptr<Node> node = lookup(*from_folder, split(from).back());
    if (!node) return false;
    if (std::shared_ptr<Node> old = lookup(*to_folder, split(to).back()); old && old != node) detach(*to_folder, *old);
    detach(*from_folder, *node);
    attach(*to_folder, split(to).back(), node);
    return true;
}

bool MemHostFs::erase(const std::string& path) {
    std::shared_ptr<Node> folder = walk(path, false);
    if (split(path).empty() || !folder) return false;
    std::shared_ptr<Node> node = lookup(*folder, split(path).back());
    if (!node) return false;
    detach(*folder, *node);
    return true;
}

std::vector<std::string> MemHostFs::tree(const std::string& folder) const {
    std::vector<std::string> out;
    std::shared_ptr<Node> top = find_path(folder);
    if (!top) return out;
    std::function<void(const Node&, const std::string&)> visit = [&](const Node& n, const std::string& prefix) {
        for (const Child& c : n.children) {
            const bool is_folder = c.node->kind == EntryKind::Folder;
            out.push_back(prefix + c.name + (is_folder ? "/" : ""));
            if (is_folder) visit(*c.node, prefix + c.name + "/");
        }
    };
    visit(*top, "");
    std::sort(out.begin(), out.end());
    return out;
}

std::string MemHostFs::alias(const std::string& path) const {
    std::shared_ptr<Node> folder = path.find('/') == std::string::npos ? nullptr : find_path(path.substr(0, path.rfind('/')));
    std::shared_ptr<Node> node = find_path(path);
    if (!folder || !node) return "";
    for (const Child& c : folder->children)
        if (c.node == node) return c.alias;
    return "";
}

// ------------------------------------------------------------ faults and handles

void MemHostFs::fail(FsCall call, unsigned nth, HostError error) { faults_.push_back(Fault{call, nth, error}); }

bool MemHostFs::faulted(FsCall call, HostError& error) {
    ++calls_[static_cast<int>(call)];
    for (auto it = faults_.begin(); it != faults_.end(); ++it)
        if (it->call == call && --it->left == 0) {
            error = it->error;
            faults_.erase(it);
            return true;
        }
    return false;
}

MemHostFs::Open* MemHostFs::handle(HostHandle h) {
    auto it = open_.find(h);
    return it == open_.end() ? nullptr : &it->second;
}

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
    folder = kt::NO_HOST_HANDLE;
    if (HostError e; faulted(FsCall::OpenRoot, e)) return e;
    if (!canonical(path, canonical_path)) return HostError::NotFound;
    std::shared_ptr<Node> node = find_path(canonical_path);
    if (!node || node->kind != EntryKind::Folder) return HostError::NotFolder;
    folder = add(Open{node, true, false, 0});
    return HostError::None;
}

// Links followed, "." and ".." taken away, each name in its own spelling.
bool MemHostFs::canonical(const std::string& path, std::string& out) {
    if (path.empty() || path[0] != '/') return false;
    std::deque<std::string> pending;
    for (const std::string& p : split(path)) pending.push_back(p);
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> resolved;
    for (int hops = 0; !pending.empty();) {
        const std::string part = pending.front();
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        const Node& here = resolved.empty() ? *root_ : *resolved.back().second;
        if (here.kind != EntryKind::Folder) return false;
        const Child* child = nullptr;
        std::shared_ptr<Node> node = lookup(here, part);
        for (const Child& c : here.children)
            if (c.node == node) child = &c;
        if (!child) return false;
        if (child->node->kind == EntryKind::Link) {
            if (++hops > 40) return false;
            const std::vector<std::string> target = split(child->node->target);
            if (!child->node->target.empty() && child->node->target[0] == '/') resolved.clear();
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
    e.read_only = n.read_only || (read_only_medium && n.kind == EntryKind::File);
    e.volume = volume;
    e.object = n.object;
    return e;
}

}  // namespace

HostError MemHostFs::stat(HostHandle dir, const std::string& name, kt::HostEntry& entry) {
    if (HostError e; faulted(FsCall::Stat, e)) return e;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) return HostError::NotFound;
    entry = entry_of(*node, volume_, options_.read_only);
    return HostError::None;
}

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
    std::shared_ptr<Node> node = lookup(*d, name);
    if (!node) {
        node = make_entry(*d, name, EntryKind::File);
        node->read_only = read_only;
    } else {
        if (node->kind == EntryKind::Link) return HostError::IsLink;
        if (node->kind != EntryKind::File) return HostError::NotRegular;
        if (node->read_only) return HostError::Denied;
        // ---- create over an existing name: host_fs.h's create_file contract
        // (made when missing, emptied when present). The one place to change
        // when that contract changes.
        options_.free_bytes += node->data.size();
        node->data.clear();
        node->mtime = options_.now;
        // ---- end of the contract's place
    }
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
    const uint64_t end = std::min<uint64_t>(o->position + count, std::max<uint64_t>(room_end, data.size()));
    if (end > o->position) {
        done = static_cast<size_t>(end - o->position);
        if (end > data.size()) {
            options_.free_bytes -= end - data.size();
            data.resize(static_cast<size_t>(end));
        }
        std::memcpy(data.data() + o->position, buffer, done);
        o->position = end;
    }
    o->node->mtime = options_.now;
    return done < count ? HostError::NoSpace : HostError::None;
}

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

HostError MemHostFs::truncate_here(HostHandle file) {
    if (HostError e; faulted(FsCall::Truncate, e)) return e;
    Open* o = handle(file);
    if (!o || o->node->kind != EntryKind::File) return HostError::Other;
    if (!o->writable) return HostError::Denied;
    std::string& data = o->node->data;
    if (o->position > data.size() + options_.free_bytes) return HostError::NoSpace;
    options_.free_bytes = options_.free_bytes + data.size() - o->position;
    data.resize(static_cast<size_t>(o->position));
    o->node->mtime = options_.now;
    return HostError::None;
}

// A failed close still closes, as on Linux.
HostError MemHostFs::close(HostHandle h) {
    HostError fault = HostError::None;
    faulted(FsCall::Close, fault);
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
    options_.free_bytes += node->data.size();
    detach(*d, *node);
    return HostError::None;
}

HostError MemHostFs::make_folder(HostHandle dir, const std::string& name) {
    if (HostError e; faulted(FsCall::MakeFolder, e)) return e;
    if (options_.read_only) return HostError::Denied;
    Node* d = folder_of(dir);
    if (!d) return HostError::Other;
    if (lookup(*d, name)) return HostError::Exists;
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
    if (old == node && a == b) {
        // Another spelling of the same entry: only the name changes.
        detach(*a, *node);
        attach(*a, to, node);
        return HostError::None;
    }
    if (node->kind == EntryKind::Folder) {
        // A folder never goes below itself.
        std::function<bool(const Node&)> holds = [&](const Node& n) {
            if (&n == b) return true;
            return std::any_of(n.children.begin(), n.children.end(), [&](const Child& c) { return holds(*c.node); });
        };
        if (holds(*node)) return HostError::Other;
    }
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
    const int64_t days = (mtime >= 0 ? mtime : mtime - 86399) / 86400;
    const int64_t secs = mtime - days * 86400;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

}  // namespace kt_test
