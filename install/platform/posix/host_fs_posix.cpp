// The host file system on POSIX hosts: every name opened with openat() and
// friends relative to an open folder, links never followed (O_NOFOLLOW,
// AT_SYMLINK_NOFOLLOW), files opened without blocking and kept only when
// they are regular, new files made only with O_EXCL. Listings and folders
// kept between calls come from the host's FolderKeeper (host_fs_posix.h).
#include "platform/posix/host_fs_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/host/host_fs.h"

namespace kt::posix {
namespace {

// Serves the host file system through plain descriptors: a handle is a descriptor number, and
// names are looked up relative to an open folder. Folder calls first find the folder's device and
// inode, from roots_ or the keeper where possible, and use that pair as the key to what the keeper
// holds. Descriptors come back lent by the keeper or owned by the caller, which is why close()
// asks the keeper first. System failures are turned into HostError from errno, which has to be
// read before another call can change it.
HostError from_errno(int e) {
    switch (e) {
    case ENOENT:
        return HostError::NotFound;
    case ENOTDIR:
        return HostError::NotFolder;
    case ELOOP:
        return HostError::IsLink;
    case EEXIST:
    case ENOTEMPTY:
        return HostError::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
        return HostError::Denied;
    case ENOSPC:
    case EDQUOT:
        return HostError::NoSpace;
    case EMFILE:
    case ENFILE:
        return HostError::TooMany;
    case ENXIO:
    case ENODEV:
        return HostError::NotRegular;
    default:
        return HostError::Other;
    }
}

int fd_of(HostHandle h) { return static_cast<int>(h); }

// read_only looks at the owner's write bit alone, whoever runs the program: mode 0444 gives true,
// 0644 gives false. A link shows up as Link only when the status was taken without following it.
HostEntry entry_of(const struct stat& st) {
    HostEntry e;
    e.kind = S_ISREG(st.st_mode)   ? EntryKind::File
             : S_ISDIR(st.st_mode) ? EntryKind::Folder
             : S_ISLNK(st.st_mode) ? EntryKind::Link
                                   : EntryKind::Other;
    e.size = static_cast<uint64_t>(st.st_size);
    e.mtime = st.st_mtime;
    e.read_only = !(st.st_mode & S_IWUSR);
    e.volume = st.st_dev;
    e.object = st.st_ino;
    return e;
}

class PosixFs final : public HostFs {
public:
    HostError open_root(const std::string& path, HostHandle& folder, std::string& canonical_path) override {
        folder = NO_HOST_HANDLE;
        if (!canonical(path, canonical_path)) return HostError::NotFound;
        // The path has been through realpath(), so a root may be named through a link, unlike the
        // folders and files opened below it.
        int fd = ::open(canonical_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return from_errno(errno);
        struct stat st;
        // Remembering the identity here spares later calls on this root an fstat(). If the status
        // fails the root still opens, and identity() asks the system each time instead.
        if (fstat(fd, &st) == 0) roots_.push_back(Root{fd, st.st_dev, st.st_ino});
        folder = fd;
        return HostError::None;
    }

    bool canonical(const std::string& path, std::string& out) override {
        // realpath() needs room for PATH_MAX bytes and fails when the path does not exist; `out`
        // is then left untouched.
        char buf[PATH_MAX];
        if (!realpath(path.c_str(), buf)) return false;
        out = buf;
        return true;
    }

    HostError open_folder(HostHandle dir, const std::string& name, HostHandle& folder) override {
        folder = NO_HOST_HANDLE;
        dev_t pdev = 0;
        ino_t pino = 0;
        // Without an identity there is no key for the keeper, so the open goes ahead but is
        // neither lent nor kept.
        bool known = identity(fd_of(dir), pdev, pino);
        if (known) {
            // A lent descriptor is handed out as an ordinary handle; close() later gives it back
            // through release().
            if (int fd = folders_->lend(pdev, pino, name); fd >= 0) {
                folder = fd;
                return HostError::None;
            }
        }
        int fd = openat(fd_of(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is passed as an argument, so its value is taken before link_or() makes a system
        // call of its own.
        if (fd < 0) return link_or(errno, dir, name);
        struct stat st;
        if (known && fstat(fd, &st) == 0) folders_->keep(fd_of(dir), pdev, pino, name, fd, st);
        folder = fd;
        return HostError::None;
    }

    void take_changes() override { folders_->take_changes(); }

    HostError stat(HostHandle dir, const std::string& name, HostEntry& entry) override {
        struct stat st;
        // A folder kept open under this name is that entry (its parent's
        // watch would have dropped it otherwise): its kept status, or the
        // descriptor's, costs the kernel no lookup of the name.
        dev_t pdev = 0;
        ino_t pino = 0;
        // kept_identity() and not identity(): an fstat() on the parent just to ask the keeper
        // would cost as much as the direct lookup below.
        if (kept_identity(fd_of(dir), pdev, pino)) {
            if (int fd = folders_->lend(pdev, pino, name); fd >= 0) {
                bool done = folders_->status(fd, st);
                if (!done && fstat(fd, &st) == 0) {
                    // Notes the fresh status, so that the keeper can answer the next question
                    // about this folder itself.
                    folders_->restat(fd, st);
                    done = true;
                }
                // The loan ends here whether or not a status was found; otherwise the keeper would
                // go on counting a holder that is gone.
                folders_->release(fd);
                if (done) {
                    entry = entry_of(st);
                    return HostError::None;
                }
            }
        }
        if (fstatat(fd_of(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return from_errno(errno);
        entry = entry_of(st);
        return HostError::None;
    }

    HostError stat(HostHandle handle, HostEntry& entry) override {
        struct stat st;
        if (fstat(fd_of(handle), &st) != 0) return from_errno(errno);
        entry = entry_of(st);
        return HostError::None;
    }

    const std::vector<std::string>* names(HostHandle folder) override {
        dev_t dev = 0;
        ino_t ino = 0;
        if (!identity(fd_of(folder), dev, ino)) return nullptr;
        return folders_->names(fd_of(folder), dev, ino);
    }

    bool known_absent(HostHandle dir, const std::string& name) override {
        dev_t dev = 0;
        ino_t ino = 0;
        // False means only that nothing is known, so the caller still has to look the name up.
        return kept_identity(fd_of(dir), dev, ino) && folders_->absent(dev, ino, name);
    }

    bool known_as_closed(HostHandle dir, const std::string& name) override {
        dev_t dev = 0;
        ino_t ino = 0;
        return kept_identity(fd_of(dir), dev, ino) && folders_->left_as_closed(dev, ino, name);
    }

    HostError open_file(HostHandle dir, const std::string& name, HostAccess access, HostHandle& file) override {
        int flags = access == HostAccess::Read ? O_RDONLY : access == HostAccess::Write ? O_WRONLY
                                                                                        : O_RDWR;
        HostError err = open_regular(dir, name, flags, file);
        dev_t dev = 0;
        ino_t ino = 0;
        // The keeper hears only of opens that succeeded and can change the file; a read leaves
        // what it knows about the name valid.
        if (err == HostError::None && access != HostAccess::Read && kept_identity(fd_of(dir), dev, ino))
            folders_->opened_for_writing(dev, ino, name);
        return err;
    }

    HostError create_file(HostHandle dir, const std::string& name, bool read_only, HostHandle& file) override {
        // O_EXCL follows no link: a link there, even one that leads nowhere,
        // is a name taken. What it makes is an empty regular file.
        file = NO_HOST_HANDLE;
        // The mode governs later opens, not this one, so a file made with 0444 can still be filled
        // through the descriptor returned here. The umask applies to both modes: 0666 under umask
        // 022 becomes 0644.
        int fd = openat(fd_of(dir), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, read_only ? 0444 : 0666);
        if (fd < 0) return from_errno(errno);
        dev_t dev = 0;
        ino_t ino = 0;
        if (kept_identity(fd_of(dir), dev, ino)) folders_->made(dev, ino, name, fd);
        file = fd;
        return HostError::None;
    }

    HostError read(HostHandle file, void* buffer, size_t count, size_t& done) override {
        done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        // One read may return less than was asked, so the loop goes on until the count is met or
        // the file ends. With 100 bytes wanted and 60 left, the first pass sets done to 60, the
        // second reads 0 and stops: None with a short count means end of file. After an error,
        // done still tells what arrived before it.
        while (done < count) {
            ssize_t n = ::read(fd_of(file), out + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return from_errno(errno);
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return HostError::None;
    }

    HostError write(HostHandle file, const void* buffer, size_t count, size_t& done) override {
        done = 0;
        const auto* in = static_cast<const uint8_t*>(buffer);
        while (done < count) {
            ssize_t n = ::write(fd_of(file), in + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return from_errno(errno);
            // Taking nothing without an error is reported as a full disk; going round again could
            // loop forever.
            if (n == 0) return HostError::NoSpace;
            done += static_cast<size_t>(n);
        }
        return HostError::None;
    }

    HostError seek(HostHandle file, int64_t offset, int whence, uint64_t& position) override {
        static constexpr int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        // Guards the table index: 0, 1 and 2 count from the start, the current position and the
        // end.
        if (whence < 0 || whence > 2) return HostError::Other;
        off_t pos = lseek(fd_of(file), static_cast<off_t>(offset), whences[whence]);
        if (pos < 0) return from_errno(errno);
        position = static_cast<uint64_t>(pos);
        return HostError::None;
    }

    HostError truncate_here(HostHandle file) override {
        // The current position becomes the file's length: at 100 in a file of 300 bytes, the last
        // 200 go; beyond the end, the file grows with zeros.
        off_t pos = lseek(fd_of(file), 0, SEEK_CUR);
        if (pos < 0 || ftruncate(fd_of(file), pos) != 0) return from_errno(errno);
        return HostError::None;
    }

    HostError close(HostHandle handle) override {
        int fd = fd_of(handle);
        // This comes first because others may hold a lent descriptor, so it must not reach the
        // close() below.
        if (folders_->release(fd)) return HostError::None;
        // The keeper is told, and the root forgotten, while the number still belongs to this file.
        // The system may give the same number to the next open, and a stale root entry would then
        // supply the wrong identity.
        folders_->closing(fd);
        for (size_t at = 0; at < roots_.size(); ++at)
            if (roots_[at].fd == fd) roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(at));
        // Linux closes the descriptor even when close() reports an error.
        if (::close(fd) != 0 && errno != EINTR) return from_errno(errno);
        return HostError::None;
    }

    HostError remove(HostHandle dir, const std::string& name) override {
        // With flags 0 only non-folders are removed, and a link goes itself, not its target. A
        // folder here ends as Denied.
        if (unlinkat(fd_of(dir), name.c_str(), 0) != 0) return from_errno(errno);
        return HostError::None;
    }

    HostError make_folder(HostHandle dir, const std::string& name) override {
        if (mkdirat(fd_of(dir), name.c_str(), 0777) != 0) return from_errno(errno);
        return HostError::None;
    }

    HostError rename(HostHandle from_dir, const std::string& from, HostHandle to_dir, const std::string& to) override {
        // An existing file under the new name is replaced, not answered with Exists. A move
        // between file systems fails and comes out as Other.
        if (renameat(fd_of(from_dir), from.c_str(), fd_of(to_dir), to.c_str()) != 0) return from_errno(errno);
        return HostError::None;
    }

    bool disk_space(const std::string& folder, HostDiskSpace& out) override {
        struct statvfs vfs;
        if (statvfs(folder.c_str(), &vfs) != 0) return false;
        // Widened before multiplying, so large disks do not overflow a narrower type: 2,000,000
        // blocks of 4096 bytes are 8,192,000,000. f_bavail below leaves out blocks reserved for
        // privileged users.
        out.total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        out.available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        return true;
    }

    HostTime local_time(int64_t mtime) override {
        std::tm tm{};
        time_t t = static_cast<time_t>(mtime);
        HostTime out;
        // A time that cannot be converted returns HostTime as it is constructed.
        if (!localtime_r(&t, &tm)) return out;
        // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        out.year = tm.tm_year + 1900;
        out.month = tm.tm_mon + 1;
        out.day = tm.tm_mday;
        out.hour = tm.tm_hour;
        out.minute = tm.tm_min;
        out.second = tm.tm_sec;
        return out;
    }

private:
    // ENOTDIR or ELOOP from a no-follow open: tell a link from anything
    // else, for the caller's answer.
    static HostError link_or(int e, HostHandle dir, const std::string& name) {
        if (e != ELOOP && e != ENOTDIR) return from_errno(e);
        struct stat st;
        // A no-follow open that also demands a folder can answer ENOTDIR for a link, so the entry
        // itself is looked at. If that settles nothing, the first error decides.
        if (fstatat(fd_of(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            return HostError::IsLink;
        return e == ELOOP ? HostError::IsLink : HostError::NotFolder;
    }

    // O_NONBLOCK: opening a FIFO or a device must neither wait for a peer
    // nor have an effect; only a regular file is kept.
    static HostError open_regular(HostHandle dir, const std::string& name, int flags, HostHandle& file) {
        file = NO_HOST_HANDLE;
        int fd = openat(fd_of(dir), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            HostError err = link_or(errno, dir, name);
            return err == HostError::NotFolder ? HostError::NotFound : err;
        }
        struct stat st;
        // The check is made on the descriptor, not the name, so it holds for the very file that
        // was opened, even if the name has changed since.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return HostError::NotRegular;
        }
        // O_NONBLOCK stays: it changes nothing for a regular file.
        file = fd;
        return HostError::None;
    }

    // The identity of a drive's root or a kept folder, known without a
    // system call.
    bool kept_identity(int fd, dev_t& dev, ino_t& ino) const {
        for (const Root& r : roots_)
            if (r.fd == fd) {
                dev = r.dev;
                ino = r.ino;
                return true;
            }
        return folders_->identity(fd, dev, ino);
    }

    // The identity of an open folder, without a system call for the ones
    // kept here.
    bool identity(int fd, dev_t& dev, ino_t& ino) {
        if (kept_identity(fd, dev, ino)) return true;
        struct stat st;
        // Refusing anything but a folder keeps a file's identity from being used as a folder key.
        if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        dev = st.st_dev;
        ino = st.st_ino;
        return true;
    }

    struct Root {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    std::unique_ptr<FolderKeeper> folders_ = make_folder_keeper();
    std::vector<Root> roots_;  // the drives' roots, open while they are mapped
};

}  // namespace
}  // namespace kt::posix

std::shared_ptr<kt::HostFs> kt::make_host_fs() { return std::make_shared<posix::PosixFs>(); }
