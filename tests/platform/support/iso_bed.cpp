// The bed of an ISO 9660 image: what a test puts goes into a staging folder
// on the host, and seal() makes the image of it with xorriso, as the CD
// maker does. Paths are the image file's followed by the names inside it.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "host_fs_bed.h"
#include "platform/iso/host_fs_iso.h"

namespace kt_test {
namespace {

// The file system the fixture holds from the start: nothing until the
// image is made, then the image's.
class SealedLater final : public kt::HostFs {
public:
    // seal() calls this once the image is made. The test may have taken the pointer from fs() long
    // before, and it reaches the image through this same object, so nothing handed out has to be
    // replaced.
    void set(std::shared_ptr<kt::HostFs> inner) { inner_ = std::move(inner); }

    // The handle is cleared first, so a caller that ignores the error still holds no stale one.
    // Before the seal the answer is NotFound, that of a path that is not there, while the calls
    // that take a handle answer Other: no handle can have come from here yet.
    kt::HostError open_root(const std::string& path, kt::HostHandle& folder, std::string& canonical) override {
        folder = kt::NO_HOST_HANDLE;
        return inner_ ? inner_->open_root(path, folder, canonical) : kt::HostError::NotFound;
    }
    bool canonical(const std::string& path, std::string& out) override {
        return inner_ && inner_->canonical(path, out);
    }
    kt::HostError open_folder(kt::HostHandle dir, const std::string& name, kt::HostHandle& folder) override {
        return inner_ ? inner_->open_folder(dir, name, folder) : kt::HostError::Other;
    }
    kt::HostError stat(kt::HostHandle dir, const std::string& name, kt::HostEntry& entry) override {
        return inner_ ? inner_->stat(dir, name, entry) : kt::HostError::Other;
    }
    kt::HostError stat(kt::HostHandle handle, kt::HostEntry& entry) override {
        return inner_ ? inner_->stat(handle, entry) : kt::HostError::Other;
    }
    // Null before the seal, the same answer the in-memory file system gives for a listing that
    // fails.
    const std::vector<std::string>* names(kt::HostHandle folder) override {
        return inner_ ? inner_->names(folder) : nullptr;
    }
    // False claims nothing about the name, so before the seal no caller is told that an entry is
    // surely absent.
    bool known_absent(kt::HostHandle dir, const std::string& name) override {
        return inner_ && inner_->known_absent(dir, name);
    }
    void take_changes() override {
        if (inner_) inner_->take_changes();
    }
    bool known_as_closed(kt::HostHandle dir, const std::string& name) override {
        return inner_ && inner_->known_as_closed(dir, name);
    }
    kt::HostError open_file(kt::HostHandle dir, const std::string& name, kt::HostAccess access,
                            kt::HostHandle& file) override {
        return inner_ ? inner_->open_file(dir, name, access, file) : kt::HostError::Other;
    }
    kt::HostError create_file(kt::HostHandle dir, const std::string& name, bool read_only,
                              kt::HostHandle& file) override {
        return inner_ ? inner_->create_file(dir, name, read_only, file) : kt::HostError::Other;
    }
    // The count is set to zero before the call is passed on, so it is defined even when there is
    // no image to ask; write() does the same.
    kt::HostError read(kt::HostHandle file, void* buffer, size_t count, size_t& done) override {
        done = 0;
        return inner_ ? inner_->read(file, buffer, count, done) : kt::HostError::Other;
    }
    kt::HostError write(kt::HostHandle file, const void* buffer, size_t count, size_t& done) override {
        done = 0;
        return inner_ ? inner_->write(file, buffer, count, done) : kt::HostError::Other;
    }
    // Without an image `position` keeps the caller's value, so only the returned error tells that
    // no seek took place.
    kt::HostError seek(kt::HostHandle file, int64_t offset, int whence, uint64_t& position) override {
        return inner_ ? inner_->seek(file, offset, whence, position) : kt::HostError::Other;
    }
    kt::HostError truncate_here(kt::HostHandle file) override {
        return inner_ ? inner_->truncate_here(file) : kt::HostError::Other;
    }
    kt::HostError close(kt::HostHandle handle) override {
        return inner_ ? inner_->close(handle) : kt::HostError::Other;
    }
    kt::HostError remove(kt::HostHandle dir, const std::string& name) override {
        return inner_ ? inner_->remove(dir, name) : kt::HostError::Other;
    }
    kt::HostError make_folder(kt::HostHandle dir, const std::string& name) override {
        return inner_ ? inner_->make_folder(dir, name) : kt::HostError::Other;
    }
    kt::HostError rename(kt::HostHandle from_dir, const std::string& from, kt::HostHandle to_dir,
                         const std::string& to) override {
        return inner_ ? inner_->rename(from_dir, from, to_dir, to) : kt::HostError::Other;
    }
    bool disk_space(const std::string& folder, kt::HostDiskSpace& out) override {
        return inner_ && inner_->disk_space(folder, out);
    }
    kt::HostTime local_time(int64_t mtime) override { return inner_ ? inner_->local_time(mtime) : kt::HostTime{}; }

private:
    // Null until seal() succeeds; each method tests it before passing the call on.
    std::shared_ptr<kt::HostFs> inner_;
};

// The bed has two sides. Puts, moves, erases and looks work on the staging folder, while fs() and
// path() speak of the image. A change made after seal() therefore shows in contents() and tree()
// but not through fs() until the bed is sealed again.
class IsoBed final : public HostFsBed {
public:
    // The source folder is made at once, so a test that puts nothing still has a folder to seal.
    // The image does not exist yet at this point: weakly_canonical resolves the part of the path
    // that does and appends the rest.
    IsoBed() : staging_(make_real_host_bed()) {
        staging_->put_folder(SOURCE);
        // The image's path as the host spells it once it exists.
        image_ = std::filesystem::weakly_canonical(staging_->path(IMAGE)).generic_string();
    }

    std::shared_ptr<kt::HostFs> fs() override { return fs_; }
    // The image file stands as the root folder: "" gives the image itself, and "A/B.TXT" gives the
    // image's path followed by "/A/B.TXT".
    std::string path(const std::string& rel) const override { return rel.empty() ? image_ : image_ + "/" + rel; }

    void put_file(const std::string& rel, const std::string& bytes) override { staging_->put_file(at(rel), bytes); }
    void put_folder(const std::string& rel) override { staging_->put_folder(at(rel)); }
    // False tells the test that no link was put; the "iso" kind's traits say the same of links and
    // FIFOs.
    bool put_link(const std::string&, const std::string&) override { return false; }
    bool put_fifo(const std::string&) override { return false; }
    void move(const std::string& from, const std::string& to) override { staging_->move(at(from), at(to)); }
    void erase(const std::string& rel) override { staging_->erase(at(rel)); }

    // Joliet keeps long and mixed-case names as they were put; level 3
    // takes files of any size.
    void seal() override {
        // The staging folder's contents become the image's root, so "src" is no part of the names
        // inside. The single quotes keep a path with blanks in it one argument for the shell.
        const std::string command = "xorriso -as mkisofs -iso-level 3 -J -joliet-long -V KT_BED -o '" + image_ +
                                    "' '" + staging_->path(SOURCE) + "' >/dev/null 2>&1";
        // Any status but zero ends the test here. Going on would leave fs_ without an image, and
        // every open_root() would answer NotFound, far from the cause.
        if (std::system(command.c_str()) != 0) throw std::runtime_error("xorriso failed: " + command);
        // The image is read through a host file system made just for it, apart from the one the
        // staging bed holds.
        std::shared_ptr<kt::iso::IsoFs> image = kt::iso::IsoFs::open(image_, kt::make_host_fs());
        if (!image) throw std::runtime_error("the image made is no ISO 9660 image: " + image_);
        // Set last, after both checks, so a failed seal leaves fs_ as it was.
        fs_->set(std::move(image));
    }

    std::optional<std::string> contents(const std::string& rel) const override { return staging_->contents(at(rel)); }
    bool is_folder(const std::string& rel) const override { return staging_->is_folder(at(rel)); }
    bool exists(const std::string& rel) const override { return staging_->exists(at(rel)); }
    std::vector<std::string> tree(const std::string& rel) const override { return staging_->tree(at(rel)); }

    // The size is not looked at: without a disk to fill, the test gets the reason in `why`.
    std::optional<std::string> small_disk(uint64_t, std::string& why) override {
        why = "an image is never written";
        return std::nullopt;
    }

private:
    // The image lies beside the source folder, not in it, so xorriso never packs the image into
    // itself. Both are in the staging bed's folder and go with it.
    inline static const std::string SOURCE = "src", IMAGE = "cd.iso";
    // Maps a test's name into the source folder: "A/B.TXT" becomes "src/A/B.TXT", and "" becomes
    // "src".
    static std::string at(const std::string& rel) { return rel.empty() ? SOURCE : SOURCE + "/" + rel; }

    // Owns the temporary folder. Declared first, it is destroyed last, after the bed has let go of
    // its own reference to the image's file system.
    std::unique_ptr<HostFsBed> staging_;
    std::string image_;
    std::shared_ptr<SealedLater> fs_ = std::make_shared<SealedLater>();
};

}  // namespace

// Sealing runs the xorriso program, so the list of kinds takes this bed in only where KT_ISO_BED
// is defined.
std::unique_ptr<HostFsBed> make_iso_bed() { return std::make_unique<IsoBed>(); }

}  // namespace kt_test
