/*
 * Answers file calls from a tree of nodes built out of one ISO image. Node 0 is the root; listed()
 * reads a folder when it is first needed and appends its entries to nodes_, where an index never
 * changes. Paths are resolved by node_at(), a folder handle with a name by child(), and give()
 * turns the node found into an open handle with a position of its own. read() fetches bytes
 * through read_at(), whose one cached sector serves all open files.
 */
#include "platform/iso/host_fs_iso.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/ascii_case.h"

namespace kt::iso {
namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// Whole sectors read straight into the caller's buffer at most at once.
constexpr uint32_t SECTORS_PER_READ = 256;

// A volume number of its own for each image, apart from the host's devices.
uint64_t next_volume_id() {
    // Shared by all images of the process and raised before use. The constant fills the top 24
    // bits and the serial the low 40, so the first image gets 0x49534F0000000001.
    static std::atomic<uint64_t> serial{0};
    return uint64_t{0x49534F} << 40 | ++serial;  // "ISO"
}

}  // namespace

std::shared_ptr<IsoFs> IsoFs::open(const std::string& image_path, std::shared_ptr<HostFs> host) {
    std::string mount_path;
    if (!host || !host->canonical(image_path, mount_path)) return nullptr;
    std::unique_ptr<IsoImage> image = IsoImage::open(mount_path);
    if (!image) return nullptr;
    return std::shared_ptr<IsoFs>(new IsoFs(std::move(image), std::move(mount_path), std::move(host)));
}

IsoFs::IsoFs(std::unique_ptr<IsoImage> image, std::string mount_path, std::shared_ptr<HostFs> host)
    : image_(std::move(image)), mount_path_(std::move(mount_path)), host_(std::move(host)), volume_id_(next_volume_id()) {
    // The root is its own parent, so going up from it stays there. It is asked of image_, since
    // the parameter was moved from.
    nodes_.push_back(Node{image_->root(), 0, false, false, {}, {}});
}

bool IsoFs::holds(const std::string& path) const {
    // What follows the prefix must be a slash: /srv/game.iso holds /srv/game.iso/DATA but not
    // /srv/game.iso2.
    return path.compare(0, mount_path_.size(), mount_path_) == 0 &&
           (path.size() == mount_path_.size() || path[mount_path_.size()] == '/');
}

// The outcome is kept even when it is a failure, so a damaged folder is not read again and stays
// unreadable. The pointer leads into nodes_ and holds only until another folder is listed for the
// first time.
const IsoFs::Node* IsoFs::listed(size_t folder) {
    if (!nodes_[folder].record.folder) return nullptr;
    if (!nodes_[folder].listed) {
        std::vector<IsoRecord> records;
        // The image wants the path from its own root: /srv/game.iso/DATA becomes /DATA, and the
        // root's empty rest becomes a slash.
        const std::string inside = image_path(folder).substr(mount_path_.size());
        const bool readable = image_->list(inside.empty() ? "/" : inside, nodes_[folder].record, records);
        std::vector<std::string> names;
        std::vector<size_t> children;
        for (IsoRecord& r : records) {
            // The name is copied before the record moves into its node, and the index is taken
            // before nodes_ grows by that node.
            names.push_back(r.name);
            children.push_back(nodes_.size());
            nodes_.push_back(Node{std::move(r), folder, false, false, {}, {}});
        }
        Node& n = nodes_[folder];  // after the nodes_ grew
        n.listed = true;
        n.readable = readable;
        n.names = std::move(names);
        n.children = std::move(children);
    }
    return nodes_[folder].readable ? &nodes_[folder] : nullptr;
}

std::optional<size_t> IsoFs::child(size_t folder, const std::string& name) {
    const Node* n = listed(folder);
    if (!n) return std::nullopt;
    auto at = std::find(n->names.begin(), n->names.end(), name);
    if (at == n->names.end()) return std::nullopt;
    return n->children[static_cast<size_t>(at - n->names.begin())];
}

// Names after the mount path, one at a time: "." stays, ".." goes up and
// stops at the root, as a host path does.
std::optional<size_t> IsoFs::node_at(const std::string& path) {
    if (!holds(path)) return std::nullopt;
    size_t node = 0;
    size_t start = mount_path_.size();
    // start rests on a slash or at the path's end, so a doubled or trailing slash gives an empty
    // name, which is skipped.
    while (start < path.size()) {
        size_t end = path.find('/', start + 1);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start + 1, end - start - 1);
        start = end;
        if (name.empty() || name == ".") continue;
        // Comes before the step up, so that A.TXT/.. is not found instead of leading to the folder
        // around the file.
        if (!nodes_[node].record.folder) return std::nullopt;
        if (name == "..") {
            node = nodes_[node].parent;
            continue;
        }
        auto next = child(node, name);
        if (!next) return std::nullopt;
        node = *next;
    }
    return node;
}

// Climbs to the root, putting each name in front. It ends because a node is appended after its
// parent, whose index is therefore smaller.
std::string IsoFs::image_path(size_t node) const {
    std::string path;
    for (; node != 0; node = nodes_[node].parent) path = "/" + nodes_[node].record.name + path;
    return mount_path_ + path;
}

HostEntry IsoFs::entry_of(size_t node) const {
    const IsoRecord& r = nodes_[node].record;
    HostEntry e;
    e.kind = r.folder ? EntryKind::Folder : EntryKind::File;
    e.size = r.folder ? 0 : r.size;
    e.mtime = r.mtime;
    e.read_only = true;
    e.volume = volume_id_;
    e.object = node;
    return e;
}

// Handles are indexes into open_, and a closed one leaves an empty place. give() may move the
// entries, so callers read the node before they call it.
IsoFs::Open* IsoFs::opened(HostHandle handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= open_.size() || !open_[static_cast<size_t>(handle)])
        return nullptr;
    return &*open_[static_cast<size_t>(handle)];
}

IsoFs::Open* IsoFs::opened_folder(HostHandle handle) {
    Open* o = opened(handle);
    return o && !o->file ? o : nullptr;
}

HostHandle IsoFs::give(Open open) {
    if (!free_.empty()) {
        HostHandle h = free_.back();
        free_.pop_back();
        open_[static_cast<size_t>(h)] = open;
        return h;
    }
    open_.push_back(open);
    return static_cast<HostHandle>(open_.size() - 1);
}

HostError IsoFs::open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) {
    folder = NO_HOST_HANDLE;
    auto node = node_at(path);
    if (!node) return HostError::NotFound;
    if (!nodes_[*node].record.folder) return HostError::NotFolder;
    canonical_path = image_path(*node);
    folder = give(Open{*node, false, 0});
    return HostError::None;
}

bool IsoFs::canonical(const std::string& path, std::string& out) {
    auto node = node_at(path);
    if (!node) return false;
    out = image_path(*node);
    return true;
}

HostError IsoFs::open_folder(HostHandle dir, const std::string& name, HostHandle& folder) {
    folder = NO_HOST_HANDLE;
    Open* d = opened_folder(dir);
    if (!d) return HostError::Other;
    auto node = child(d->node, name);
    if (!node) return HostError::NotFound;
    if (!nodes_[*node].record.folder) return HostError::NotFolder;
    folder = give(Open{*node, false, 0});
    return HostError::None;
}

HostError IsoFs::stat(HostHandle dir, const std::string& name, HostEntry& entry) {
    Open* d = opened_folder(dir);
    if (!d) return HostError::Other;
    auto node = child(d->node, name);
    if (!node) return HostError::NotFound;
    entry = entry_of(*node);
    return HostError::None;
}

HostError IsoFs::stat(HostHandle handle, HostEntry& entry) {
    Open* o = opened(handle);
    if (!o) return HostError::Other;
    entry = entry_of(o->node);
    return HostError::None;
}

const std::vector<std::string>* IsoFs::names(HostHandle folder) {
    Open* d = opened_folder(folder);
    if (!d) return nullptr;
    const Node* n = listed(d->node);
    return n ? &n->names : nullptr;
}

// The listings never change, so a name they lack in every case is absent.
bool IsoFs::known_absent(HostHandle dir, const std::string& name) {
    // A folder that cannot be listed proves nothing, so the answer is then false.
    const std::vector<std::string>* all = names(dir);
    return all && std::none_of(all->begin(), all->end(),
                               [&name](const std::string& n) { return same_ignoring_case(n, name); });
}

HostError IsoFs::open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) {
    file = NO_HOST_HANDLE;
    Open* d = opened_folder(dir);
    if (!d) return HostError::Other;
    auto node = child(d->node, name);
    if (!node) return HostError::NotFound;
    if (nodes_[*node].record.folder) return HostError::NotRegular;
    // Checked last, so that opening a missing name for writing gives NotFound, and a folder
    // NotRegular, rather than Denied.
    if (access != HostAccess::Read) return HostError::Denied;
    file = give(Open{*node, true, 0});
    return HostError::None;
}

HostError IsoFs::create_file(HostHandle, const std::string&, bool, HostHandle& file) {
    file = NO_HOST_HANDLE;
    return HostError::Denied;
}

// Whole sectors go straight into the caller's buffer, parts of one through cached_. With 2048-byte
// sectors, 5000 bytes from position 2000 are 48 from the first sector, two whole ones (4096), and
// 856 through the cache. done counts what was copied, also when the answer is false.
bool IsoFs::read_at(const IsoRecord& file, uint64_t position, uint8_t* out, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        const uint64_t at = position + done;
        const uint64_t lsn = file.lsn + at / SECTOR;
        const size_t offset = static_cast<size_t>(at % SECTOR);
        const size_t left = count - done;
        if (offset == 0 && left >= SECTOR) {
            const auto whole = static_cast<uint32_t>(std::min<size_t>(left / SECTOR, SECTORS_PER_READ));
            const size_t got = image_->read_sectors(lsn, whole, out + done);
            done += std::min<size_t>(got, size_t{whole} * SECTOR);
            if (got < size_t{whole} * SECTOR) return false;
            continue;
        }
        if (cached_lsn_ != lsn) {
            cached_.resize(SECTOR);
            // Marked as empty before the read: a failed read may have overwritten part of the
            // buffer, which must not pass for the sector it held before.
            cached_lsn_ = UINT64_MAX;
            if (image_->read_sectors(lsn, 1, cached_.data()) != SECTOR) return false;
            cached_lsn_ = lsn;
        }
        const size_t take = std::min<size_t>(SECTOR - offset, left);
        std::memcpy(out + done, cached_.data() + offset, take);
        done += take;
    }
    return true;
}

HostError IsoFs::read(HostHandle file, void* buffer, size_t count, size_t& done) {
    done = 0;
    Open* o = opened(file);
    if (!o || !o->file) return HostError::Other;
    const IsoRecord& r = nodes_[o->node].record;
    // At or past the end the read succeeds with no bytes. This also keeps the subtraction below
    // from wrapping.
    if (o->position >= r.size) return HostError::None;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, r.size - o->position));
    const bool whole = read_at(r, o->position, static_cast<uint8_t*>(buffer), wanted, done);
    // Moves by what was copied, even after a failure, so the next read goes on where the bytes
    // stopped.
    o->position += done;
    return whole ? HostError::None : HostError::Other;
}

HostError IsoFs::write(HostHandle, const void*, size_t, size_t& done) {
    done = 0;
    return HostError::Denied;
}

// whence is 0 for the start, 1 for the current position, 2 for the end. A target past the end is
// allowed, and read() then gives no bytes; a refused seek leaves the position as it was.
HostError IsoFs::seek(HostHandle file, int64_t offset, int whence, uint64_t& position) {
    Open* o = opened(file);
    if (!o || !o->file || whence < 0 || whence > 2) return HostError::Other;
    const int64_t base = whence == 0   ? 0
                         : whence == 1 ? static_cast<int64_t>(o->position)
                                       : int64_t{nodes_[o->node].record.size};
    // base is never negative, so neither side of the test can overflow. In a file of 1000 bytes,
    // -1000 from the end gives 0 and -1001 is refused.
    if (offset < -base || offset > INT64_MAX - base) return HostError::Other;
    o->position = static_cast<uint64_t>(base + offset);
    position = o->position;
    return HostError::None;
}

HostError IsoFs::truncate_here(HostHandle) { return HostError::Denied; }

// Closes folders and files alike, as both lie in open_. The check keeps a handle from entering
// free_ twice, which would let two opens share one place.
HostError IsoFs::close(HostHandle handle) {
    if (!opened(handle)) return HostError::Other;
    open_[static_cast<size_t>(handle)].reset();
    free_.push_back(handle);
    return HostError::None;
}

HostError IsoFs::remove(HostHandle, const std::string&) { return HostError::Denied; }

HostError IsoFs::make_folder(HostHandle, const std::string&) { return HostError::Denied; }

HostError IsoFs::rename(HostHandle, const std::string&, HostHandle, const std::string&) { return HostError::Denied; }

bool IsoFs::disk_space(const std::string& folder, HostDiskSpace& out) {
    if (!holds(folder)) return false;
    out.total = image_->volume_bytes();
    // Nothing can be written to the image, so no room is offered.
    out.available = 0;
    return true;
}

HostTime IsoFs::local_time(int64_t mtime) { return host_->local_time(mtime); }

}  // namespace kt::iso
