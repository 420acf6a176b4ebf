// The bed of the host this program runs on: a fresh folder in the host's
// temporary folder, filled and looked at through std::filesystem, removed
// at the end.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "host_fs_bed.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <sys/mount.h>
#endif

namespace kt_test {
namespace {

namespace fs = std::filesystem;

// The test's own puts and looks go through std::filesystem and not through host_, so a fault in
// the seam under test cannot hide itself in the check of its result.
class RealHostBed final : public HostFsBed {
public:
    // A null `fs` picks the host's usual file system; the "host_win98" kind passes its own
    // instead.
    explicit RealHostBed(std::shared_ptr<kt::HostFs> fs) : host_(fs ? std::move(fs) : kt::make_host_fs()) {
        // A name no other test process has made: create_directory says so.
        static unsigned serial = 0;
        // Before "::" only namespaces, types and templates are looked up, so neither the parameter
        // nor the method called fs hides the namespace alias here.
        const auto base = fs::temp_directory_path();
        // The clock tells processes apart, the serial number beds made within one tick.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (;;) {
            fs::path p = base / ("kt_bed_" + std::to_string(stamp) + "_" + std::to_string(serial++));
            // False means the folder was already there, and the next serial is tried: after
            // "kt_bed_500_0" comes "kt_bed_500_1". Other failures throw, so the loop does not spin
            // on them.
            if (fs::create_directory(p)) {
                root_ = p;
                break;
            }
        }
    }
    ~RealHostBed() override {
        // The drive map may still hold a mount's root open: detached, it goes
        // when that closes.
#ifdef __linux__
        for (const fs::path& m : mounts_) umount2(m.c_str(), MNT_DETACH);
#endif
        std::error_code ec;
        // A test may leave entries without write permission, and on POSIX nothing can be removed
        // from such a folder, so the owner's rights are given back before the removal.
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    std::shared_ptr<kt::HostFs> fs() override { return host_; }
    std::string path(const std::string& rel) const override {
        return rel.empty() ? root_.generic_string() : (root_ / rel).generic_string();
    }

    void put_file(const std::string& rel, const std::string& bytes) override {
        fs::create_directories(at(rel).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the test opens it.
        std::ofstream(at(rel), std::ios::binary | std::ios::trunc) << bytes;
    }
    void put_folder(const std::string& rel) override { fs::create_directories(at(rel)); }
    bool put_link(const std::string& rel, const std::string& target_rel) override {
#ifdef _WIN32
        (void)rel;
        (void)target_rel;
        return false;  // symbolic links need privileges on Windows
#else
        fs::create_directories(at(rel).parent_path());
        // The link holds the target's path from the bed's root on, so it does not depend on the
        // folder the link is in. The target need not exist yet.
        fs::create_symlink(at(target_rel), at(rel));
        return true;
#endif
    }
    bool put_fifo(const std::string& rel) override {
#ifdef _WIN32
        (void)rel;
        return false;
#else
        fs::create_directories(at(rel).parent_path());
        return mkfifo(at(rel).c_str(), 0666) == 0;
#endif
    }
    // Throws when `from` or the folder of `to` is missing.
    void move(const std::string& from, const std::string& to) override { fs::rename(at(from), at(to)); }
    void erase(const std::string& rel) override { fs::remove_all(at(rel)); }

    std::optional<std::string> contents(const std::string& rel) const override {
        std::error_code ec;
        // symlink_status does not follow links, so a link gives nullopt even when it leads to a
        // file. A FIFO is turned away too, as opening one to read would wait for a writer.
        if (!fs::is_regular_file(fs::symlink_status(at(rel), ec))) return std::nullopt;
        std::ifstream in(at(rel), std::ios::binary);
        std::ostringstream all;
        // An empty file sets the stream's fail bit here, yet str() still gives "", which differs
        // from the nullopt of no file.
        all << in.rdbuf();
        return all.str();
    }
    bool is_folder(const std::string& rel) const override {
        std::error_code ec;
        return fs::is_directory(fs::symlink_status(at(rel), ec));
    }
    bool exists(const std::string& rel) const override {
        std::error_code ec;
        // A link counts as existing even when its target is gone.
        return fs::exists(fs::symlink_status(at(rel), ec));
    }
    std::vector<std::string> tree(const std::string& rel) const override {
        std::vector<std::string> out;
        std::error_code ec;
        const fs::path top = at(rel);
        // A missing folder sets `ec` and gives an empty list. Links to folders are listed but not
        // entered.
        for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // is_directory() follows links, so the second test is what keeps the '/' off a link to
            // a folder.
            const bool folder = it->is_directory() && !it->is_symlink();
            out.push_back(fs::relative(it->path(), top).generic_string() + (folder ? "/" : ""));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::optional<std::string> small_disk(uint64_t bytes, std::string& why) override {
#ifdef __linux__
        // The first disk is "small0", the next "small1". A failed mount is not counted, so its
        // name is used again.
        const std::string rel = "small" + std::to_string(mounts_.size());
        const fs::path point = at(rel);
        fs::create_directories(point);
        // The kernel rounds the size up to whole pages: with pages of 4096 bytes, 5000 becomes
        // 8192.
        const std::string size = "size=" + std::to_string(bytes);
        if (mount("tmpfs", point.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            why = "cannot mount a small tmpfs here (needs root)";
            return std::nullopt;
        }
        // Noted only once mounted, so the destructor detaches just the mounts made here.
        mounts_.push_back(point);
        return rel;
#else
        (void)bytes;
        why = "no small disk can be mounted on this host";
        return std::nullopt;
#endif
    }

private:
    fs::path at(const std::string& rel) const { return rel.empty() ? root_ : root_ / rel; }

    fs::path root_;
    std::vector<fs::path> mounts_;
    std::shared_ptr<kt::HostFs> host_;
};

}  // namespace

std::unique_ptr<HostFsBed> make_real_host_bed(std::shared_ptr<kt::HostFs> fs) {
    return std::make_unique<RealHostBed>(std::move(fs));
}

}  // namespace kt_test
