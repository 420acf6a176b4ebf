// The host file seam (host_fs.h) over one ISO 9660 image, read-only: a CD
// kept as an image file. Its paths are the image file's own path followed by
// the names inside it ("/srv/game.iso/DATA/A.TXT"), so no path of the host
// lies inside one of them. Names are the image's as they are (exact case);
// the DOS rules above find them in any case, as on every host.
//
// Every change (create, open for writing, write, cut, remove, rename, make
// folder) is Denied. Folders are listed once, when first looked into, and
// then kept: nothing changes on a CD. A folder or file the image cannot give
// fails as the host's would (not found, a short read), never worse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_fs.h"
#include "platform/iso/iso_image.h"

namespace kt::iso {

class IsoFs final : public HostFs {
public:
    // Null when `image_path` is no readable ISO 9660 image. `host` is the
    // file system the image lies on; it turns times into local time.
    static std::shared_ptr<IsoFs> open(const std::string& image_path, std::shared_ptr<HostFs> host);

    // The canonical path of the image file: the path of the image's root.
    const std::string& mount_path() const { return mount_path_; }
    // True when `path` is the image's root or names something below it.
    bool holds(const std::string& path) const;

    HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical) override;
    bool canonical(const std::string& path, std::string& out) override;
    HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) override;
    HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) override;
    HostError stat(HostHandle handle, HostEntry& entry) override;
    const std::vector<std::string>* names(HostHandle folder) override;
    bool known_absent(HostHandle dir, const std::string& name) override;
    HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) override;
    HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) override;
    HostError read(HostHandle file, void* buffer, size_t count, size_t& done) override;
    HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) override;
    HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) override;
    HostError truncate_here(HostHandle file) override;
    HostError close(HostHandle handle) override;
    HostError remove(HostHandle dir, const std::string& name) override;
    HostError make_folder(HostHandle dir, const std::string& name) override;
    HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir, const std::string& to) override;
    bool disk_space(const std::string& folder, HostDiskSpace& out) override;
    HostTime local_time(int64_t mtime) override;

private:
    // One entry of the image; its index in nodes_ is its identity.
    struct Node {
        IsoRecord record;
        size_t parent = 0;
        bool listed = false, readable = false;  // folders: looked into, and with what result
        std::vector<std::string> names;         // folders: the entries' names,
        std::vector<size_t> children;           // and their nodes, in the image's order
    };
    struct Open {
        size_t node = 0;
        bool file = false;
        uint64_t position = 0;
    };

    IsoFs(std::unique_ptr<IsoImage> image, std::string mount_path, std::shared_ptr<HostFs> host);
    // The folder's entries, listed on first use; null when it cannot be read.
    const Node* listed(size_t folder);
    std::optional<size_t> child(size_t folder, const std::string& name);
    std::optional<size_t> node_at(const std::string& path);
    std::string image_path(size_t node) const;
    HostEntry entry_of(size_t node) const;
    Open* opened(HostHandle handle);
    Open* opened_folder(HostHandle handle);
    HostHandle give(Open open);
    // Copies what the file holds at `position` into `out`; false where the
    // image cannot give it.
    bool read_at(const IsoRecord& file, uint64_t position, uint8_t* out, size_t count, size_t& done);

    std::unique_ptr<IsoImage> image_;
    std::string mount_path_;
    std::shared_ptr<HostFs> host_;
    std::vector<Node> nodes_;  // 0 is the root
    std::vector<std::optional<Open>> open_;
    std::vector<HostHandle> free_;
    // The last sector read in part: small reads in a row cost one read of it.
    uint64_t cached_lsn_ = UINT64_MAX;
    std::vector<uint8_t> cached_;
    uint64_t volume_id_;
};

}  // namespace kt::iso
