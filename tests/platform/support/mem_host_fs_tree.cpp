// The in-memory file system's tree: lookups by name as the options say, 8.3
// aliases, and the calls that set it up and look at it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "mem_host_fs_node.h"
#include "platform/dos/dos_names.h"

namespace kt_test {

using kt::EntryKind;

namespace {

using Child = MemHostFs::Node::Child;

std::string folded(std::string s) { return kt::ascii_upper(std::move(s)); }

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
        out += std::strchr("+,;=[]", c) ? '_' : ascii_upper(ch);
    }
    return out;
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

std::shared_ptr<MemHostFs::Node> MemHostFs::lookup(const Node& folder, const std::string& name) const {
    for (const Child& c : folder.children)
        if (c.name == name) return c.node;
    if (options_.case_sensitive) return nullptr;
    const std::string want = folded(name);
    for (const Child& c : folder.children)
        if (folded(c.name) == want) return c.node;
    return nullptr;
}

// What the volume holds under a name, its short aliases included: a Windows
// volume's own lookup. The seam answers by lookup() (a name reaches only its
// own entry, as the Windows host makes sure); a name taken only as an alias
// still cannot be made or renamed onto.
bool MemHostFs::taken(const Node& folder, const std::string& name) const {
    if (lookup(folder, name)) return true;
    if (!options_.short_aliases) return false;
    const std::string want = folded(name);
    for (const Child& c : folder.children)
        if (!c.alias.empty() && c.alias == want) return true;
    return false;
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
    std::vector<std::string> parts = path_names(path);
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
    for (const std::string& part : path_names(path)) {
        if (at->kind != EntryKind::Folder) return nullptr;
        at = lookup(*at, part);
        if (!at) return nullptr;
    }
    return at;
}

void MemHostFs::put_file(const std::string& path, const std::string& bytes, bool read_only) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (!folder) return;
    const std::string name = path_names(path).back();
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
    for (const std::string& part : path_names(path)) {
        std::shared_ptr<Node> next = lookup(*at, part);
        if (!next) next = make_entry(*at, part, EntryKind::Folder);
        if (next->kind != EntryKind::Folder) return;
        at = next;
    }
}

void MemHostFs::put_link(const std::string& path, const std::string& target) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (folder && !lookup(*folder, path_names(path).back()))
        make_entry(*folder, path_names(path).back(), EntryKind::Link)->target = target;
}

void MemHostFs::put_fifo(const std::string& path) {
    std::shared_ptr<Node> folder = walk(path, true);
    if (folder && !lookup(*folder, path_names(path).back())) make_entry(*folder, path_names(path).back(), EntryKind::Other);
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
    if (path_names(from).empty() || path_names(to).empty() || !from_folder || !to_folder) return false;
    std::shared_ptr<Node> node = lookup(*from_folder, path_names(from).back());
    if (!node) return false;
    if (std::shared_ptr<Node> old = lookup(*to_folder, path_names(to).back()); old && old != node) detach(*to_folder, *old);
    detach(*from_folder, *node);
    attach(*to_folder, path_names(to).back(), node);
    return true;
}

bool MemHostFs::erase(const std::string& path) {
    std::shared_ptr<Node> folder = walk(path, false);
    if (path_names(path).empty() || !folder) return false;
    std::shared_ptr<Node> node = lookup(*folder, path_names(path).back());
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

}  // namespace kt_test
