/*
 * Puts one HostFs in front of the host's file system and an IsoFs for each mounted image. A call
 * that carries a handle goes where slot() sends it: to the image with the image's own handle, or
 * unchanged to the host when slot() gives null. New handles of an image pass through given(),
 * which enters them in slots_ under a negative number, and close() frees that number for reuse.
 * Images come in through open_cd_image() and mount() alone.
 */
#include "platform/iso/cd_images.h"

#include <vector>

#include "platform/iso/host_fs_iso.h"

namespace kt {
namespace {

// Calls on the host's handles go to the host as they are; the images'
// handles are numbered below NO_HOST_HANDLE (-2, -3, ...), where no host
// handle lies (POSIX descriptors are never negative), and each stands for
// one image's own handle.
class CdImageMounts final : public HostFs {
public:
    explicit CdImageMounts(std::shared_ptr<HostFs> host) : host_(std::move(host)) {}

    // The path is made canonical first, so that two spellings of one file find the same mounted
    // image instead of opening it again. Each further mount of it yields another root handle of
    // that image.
    HostError mount(const std::string& path, HostHandle& root, std::string& canonical_path) {
        root = NO_HOST_HANDLE;
        std::string file;
        if (!host_->canonical(path, file)) return HostError::NotFound;
        iso::IsoFs* image = image_holding(file);
        if (!image) {
            std::shared_ptr<iso::IsoFs> opened = iso::IsoFs::open(file, host_);
            if (!opened) return HostError::NotFolder;
            images_.push_back(opened);
            image = opened.get();
        }
        // root goes by reference: open_root() has put the image's own handle there by the time
        // given() runs and replaces it with the number for callers.
        return given(image, image->open_root(image->mount_path(), root, canonical_path), root);
    }

    // Paths are the host's: an image's root is reached by mounting it only,
    // so a hard disk is never mapped over an image.
    HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) override {
        return host_->open_root(path, folder, canonical_path);
    }
    bool canonical(const std::string& path, std::string& out) override { return host_->canonical(path, out); }

    HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) override {
        // s points into slots_, which given() may grow and so move. Its fields are read before
        // given() starts, and s must not be used afterwards.
        if (const Slot* s = slot(dir)) return given(s->image, s->image->open_folder(s->inner, name, folder), folder);
        return host_->open_folder(dir, name, folder);
    }
    HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) override {
        const Slot* s = slot(dir);
        return s ? s->image->stat(s->inner, name, entry) : host_->stat(dir, name, entry);
    }
    HostError stat(HostHandle handle, HostEntry& entry) override {
        const Slot* s = slot(handle);
        return s ? s->image->stat(s->inner, entry) : host_->stat(handle, entry);
    }
    const std::vector<std::string>* names(HostHandle folder) override {
        const Slot* s = slot(folder);
        return s ? s->image->names(s->inner) : host_->names(folder);
    }
    bool known_absent(HostHandle dir, const std::string& name) override {
        const Slot* s = slot(dir);
        return s ? s->image->known_absent(s->inner, name) : host_->known_absent(dir, name);
    }
    void take_changes() override { host_->take_changes(); }
    bool known_as_closed(HostHandle dir, const std::string& name) override {
        return !slot(dir) && host_->known_as_closed(dir, name);
    }

    HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) override {
        if (const Slot* s = slot(dir))
            return given(s->image, s->image->open_file(s->inner, name, access, file), file);
        return host_->open_file(dir, name, access, file);
    }
    HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) override {
        if (const Slot* s = slot(dir))
            return given(s->image, s->image->create_file(s->inner, name, read_only, file), file);
        return host_->create_file(dir, name, read_only, file);
    }
    HostError read(HostHandle file, void* buffer, size_t count, size_t& done) override {
        const Slot* s = slot(file);
        return s ? s->image->read(s->inner, buffer, count, done) : host_->read(file, buffer, count, done);
    }
    HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) override {
        const Slot* s = slot(file);
        return s ? s->image->write(s->inner, buffer, count, done) : host_->write(file, buffer, count, done);
    }
    HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) override {
        const Slot* s = slot(file);
        return s ? s->image->seek(s->inner, offset, whence, position) : host_->seek(file, offset, whence, position);
    }
    HostError truncate_here(HostHandle file) override {
        const Slot* s = slot(file);
        return s ? s->image->truncate_here(s->inner) : host_->truncate_here(file);
    }
    // The slot is emptied whatever the image answers, so the number is dead after one close. A
    // second close finds no image there and goes to the host, which keeps a number from entering
    // free_ twice and serving two open handles.
    HostError close(HostHandle handle) override {
        const Slot* s = slot(handle);
        if (!s) return host_->close(handle);
        HostError err = s->image->close(s->inner);
        slots_[index_of(handle)] = Slot{};
        free_.push_back(handle);
        return err;
    }

    HostError remove(HostHandle dir, const std::string& name) override {
        const Slot* s = slot(dir);
        return s ? s->image->remove(s->inner, name) : host_->remove(dir, name);
    }
    HostError make_folder(HostHandle dir, const std::string& name) override {
        const Slot* s = slot(dir);
        return s ? s->image->make_folder(s->inner, name) : host_->make_folder(dir, name);
    }
    // Nothing moves into, out of or on an image.
    HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir,
                     const std::string& to) override {
        // Either side is enough to refuse, so the host never gets a handle that belongs to an
        // image.
        if (slot(from_dir) || slot(to_dir)) return HostError::Denied;
        return host_->rename(from_dir, from, to_dir, to);
    }

    // The folder comes as a path here, so the image is found by its mount path and not through a
    // slot.
    bool disk_space(const std::string& folder, HostDiskSpace& out) override {
        iso::IsoFs* image = image_holding(folder);
        return image ? image->disk_space(folder, out) : host_->disk_space(folder, out);
    }
    HostTime local_time(int64_t mtime) override { return host_->local_time(mtime); }

private:
    // The image is a plain pointer: images_ owns it and drops none while this object lives. inner
    // is the image's own number, counted from 0 in each image, so two slots may hold the same one.
    struct Slot {
        iso::IsoFs* image = nullptr;  // null: a free slot
        HostHandle inner = NO_HOST_HANDLE;
    };

    // With NO_HOST_HANDLE at -1, handle -2 is slot 0 and -5 is slot 3. Only numbers below
    // NO_HOST_HANDLE may be turned into an index, which slot() checks first.
    static size_t index_of(HostHandle h) { return static_cast<size_t>(NO_HOST_HANDLE - 1 - h); }

    // Null sends the call to the host: for the host's handles, for NO_HOST_HANDLE, and for numbers
    // not given out or already closed.
    const Slot* slot(HostHandle h) const {
        if (h >= NO_HOST_HANDLE || index_of(h) >= slots_.size()) return nullptr;
        const Slot& s = slots_[index_of(h)];
        return s.image ? &s : nullptr;
    }

    // An image's answer, its new handle (when it gave one) numbered here.
    HostError given(iso::IsoFs* image, HostError err, HostHandle& handle) {
        if (err != HostError::None || handle == NO_HOST_HANDLE) return err;
        HostHandle mine;
        if (!free_.empty()) {
            // The number closed last is used first, so slots_ grows only to the most image handles
            // open at once.
            mine = free_.back();
            free_.pop_back();
        } else {
            // The slot is added before the number is worked out: the first one makes the size 1
            // and the handle -2, which index_of() leads back to slot 0.
            slots_.emplace_back();
            mine = NO_HOST_HANDLE - static_cast<HostHandle>(slots_.size());
        }
        slots_[index_of(mine)] = Slot{image, handle};
        handle = mine;
        return err;
    }

    iso::IsoFs* image_holding(const std::string& path) const {
        for (const auto& image : images_)
            if (image->holds(path)) return image.get();
        return nullptr;
    }

    std::shared_ptr<HostFs> host_;
    std::vector<std::shared_ptr<iso::IsoFs>> images_;  // mounted until the drives go
    std::vector<Slot> slots_;
    std::vector<HostHandle> free_;
};

}  // namespace

std::shared_ptr<HostFs> with_cd_images(std::shared_ptr<HostFs> host) {
    return std::make_shared<CdImageMounts>(std::move(host));
}

HostError open_cd_image(HostFs& fs, const std::string& path, HostHandle& root, std::string& canonical) {
    // Any other HostFs cannot mount images; root is still set, so the caller is not left with a
    // stale handle.
    auto* mounts = dynamic_cast<CdImageMounts*>(&fs);
    if (!mounts) {
        root = NO_HOST_HANDLE;
        return HostError::NotFolder;
    }
    return mounts->mount(path, root, canonical);
}

bool mounts_cd_images() { return true; }

}  // namespace kt
