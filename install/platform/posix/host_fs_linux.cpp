// What Linux offers for keeping folders between calls: listings read with
// getdents64() and kept exact by inotify notices, and folders kept open
// while their parent's watch says nothing about their name. Only local file
// systems (told by fstatfs()) are watched: a network or user-space one may
// change without a notice.
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/dos/dos_names.h"
#include "platform/posix/host_fs_posix.h"

namespace kt::posix {
namespace {

// Every name in the open folder `fd`, in its own order, read from its start
// (a drive's root is listed again and again through one descriptor); false
// when it cannot be read.
bool read_names(int fd, std::vector<std::string>& names) {
    names.clear();
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    alignas(dirent64) char buf[32768];
    for (;;) {
        ssize_t n = getdents64(fd, buf, sizeof buf);
        if (n <= 0) return n == 0;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        }
    }
}

bool local_file_system(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x01021994u:  // tmpfs
    case 0x9123683Eu:  // btrfs
    case 0x58465342u:  // xfs
        return true;
    default:
        return false;
    }
}

// Set once the process has begun to end: by an atexit handler registered when
// the first instance is made, so that it runs before the program's own
// objects are destroyed.
bool process_ending = false;

// Ending an inotify instance waits for the kernel to retire its watches: a
// grace period of half a millisecond to fifteen or more, which a program
// that ends would spend doing nothing. A child takes the last reference and
// waits instead; it keeps no other descriptor, so nobody reading the
// program's output waits for it either.
void end_instance(int fd) {
    if (process_ending) {
        const pid_t child = fork();
        if (child == 0) {
            // Only system calls: the child of a program that may have threads.
            const unsigned kept = static_cast<unsigned>(fd);
            if ((kept > 0 && close_range(0, kept - 1, 0) != 0) || close_range(kept + 1, ~0u, 0) != 0)
                for (int other = 0; other < 1024; ++other)
                    if (other != fd) ::close(other);
            ::close(fd);
            _exit(0);
        }
    }
    ::close(fd);
}

// One inotify instance for the kept lists and the kept folders. A watch is
// set once per folder and counted by its users. Only local file systems are
// watched: a network or user-space one may change without a notice.
class Notices {
public:
    Notices() = default;
    ~Notices() {
        if (fd_ >= 0) end_instance(fd_);
    }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    // A watch on the open folder `fd`, set before its names are relied on;
    // -1 when none can be had.
    int watch(int fd) {
        if (fd_ == -2) {
            static const bool registered = std::atexit([] { process_ending = true; }) == 0;
            (void)registered;
            fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        if (fd_ < 0 || !local_file_system(fd)) return -1;
        int wd = inotify_add_watch(fd_, ("/proc/self/fd/" + std::to_string(fd)).c_str(), WATCHED);
        if (wd >= 0) ++refs_[wd];
        return wd;
    }
    void unwatch(int wd) {
        auto it = refs_.find(wd);
        if (it == refs_.end() || --it->second > 0) return;
        refs_.erase(it);
        inotify_rm_watch(fd_, wd);
    }
    // The kernel ended the watch (its folder is gone): no user may unwatch it.
    void ended(int wd) { refs_.erase(wd); }
    bool watching() const { return !refs_.empty(); }

    // Every notice queued so far, to `on`; false when some were lost (the
    // queue overflowed), and then every user must forget all it kept.
    template <class On>
    bool take(On&& on) {
        if (fd_ < 0 || refs_.empty()) return true;
        alignas(inotify_event) char buf[16384];
        bool complete = true;
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return complete;  // EAGAIN: every notice taken
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                    complete = false;
                else
                    on(*e);
                if (e->mask & IN_IGNORED) ended(e->wd);
            }
            // A read that left room for one more notice emptied the queue.
            if (static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) return complete;
        }
    }

private:
    static constexpr uint32_t WATCHED =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF |
        IN_MOVE_SELF | IN_ONLYDIR;
    int fd_ = -2;  // -2 until first used, -1 without notices
    std::unordered_map<int, int> refs_;
};

// Names hashed and compared as DOS sees them, ASCII case ignored, so that a
// name in any spelling finds its entry without an upper-case copy.
struct FoldHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
        uint64_t h = 14695981039346656037ull;
        for (char c : name) h = (h ^ static_cast<unsigned char>(ascii_upper(c))) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct SameFold {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return same_dos_name(a, b); }
};

// Names of host folders already read, kept exact by their watches: a kept
// list is what a fresh scan would show (a change the notices cannot describe
// exactly drops the folder, and the next question reads it again).
class FolderNames {
public:
    explicit FolderNames(Notices& notices) : notices_(notices) {}

    const std::vector<std::string>* names(int fd, dev_t dev, ino_t ino) {
        if (Folder* f = kept(dev, ino)) return &f->names;
        return read_folder(fd, dev, ino);
    }

    // True when the folder's list is kept and has no name that folds like
    // `name`.
    bool absent(dev_t dev, ino_t ino, const std::string& name) {
        const Folder* f = kept(dev, ino);
        return f && f->folds.find(std::string_view(name)) == f->folds.end();
    }

    // The file `fd` just made as `name` in the folder, if its list is kept:
    // the name is listed now (its notice will find it so) and followed.
    void made(dev_t dev, ino_t ino, const std::string& name, int fd) {
        Folder* f = kept(dev, ino);
        if (!f) return;
        auto [at, listed] = f->folds.try_emplace(name);
        if (!listed) return;  // another spelling is listed: its notice drops the list
        f->names.push_back(name);
        at->second.spellings = 1;
        // One maker at a time: the close of an earlier one, still open on a
        // file of that name since removed, is no close of this one.
        for (const Open& o : open_)
            if (o.dev == dev && o.ino == ino && o.name == name) return;
        at->second.made = Made{Made::Making, false};
        f->follows = true;
        open_.push_back(Open{dev, ino, fd, name});
        last_ = Last{f->watch, fd, name, &at->second.made};
    }

    void closing(int fd) {
        const bool last = last_.made && last_.fd == fd;
        if (last) last_.made->closed = true;
        for (size_t at = 0; at < open_.size(); ++at)
            if (open_[at].fd == fd) {
                if (Folder* f = last ? nullptr : kept(open_[at].dev, open_[at].ino))
                    if (Made* m = followed(*f, open_[at].name)) m->closed = true;
                open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(at));
                return;
            }
    }

    // Another handle may write what the maker wrote: notices could not tell
    // its writes and close from the maker's.
    void opened_for_writing(dev_t dev, ino_t ino, const std::string& name) {
        if (Folder* f = kept(dev, ino))
            if (Made* m = followed(*f, name)) m->state = Made::Changed;
    }

    bool left_as_closed(dev_t dev, ino_t ino, const std::string& name) {
        Folder* f = kept(dev, ino);
        const Made* m = f ? followed(*f, name) : nullptr;
        return m && m->state == Made::Closed;
    }

    void notice(const inotify_event& e) {
        size_t at = 0;
        while (at < folders_.size() && folders_[at].watch != e.wd) ++at;
        if (at == folders_.size()) return;
        if (e.mask & (IN_IGNORED | IN_DELETE_SELF)) {
            drop(at);
            return;
        }
        if (e.len == 0) return;
        Folder& f = folders_[at];
        const std::string_view name(e.name);  // the kernel pads it with NULs
        const bool added = e.mask & (IN_CREATE | IN_MOVED_TO);
        if (last_.made && last_.watch == e.wd && last_.name == name) {
            last_.made->follow(e.mask);
            if (added) return;  // listed as made, in its one spelling
        } else if (Made* m = f.follows ? followed(f, name) : nullptr) {
            m->follow(e.mask);
        }
        if (e.mask & (IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE)) return;  // no name comes or goes
        auto spellings = f.folds.find(name);
        const bool held = spellings != f.folds.end() &&
                          (spellings->second.spellings == 1 ? spellings->first == name
                                                            : std::find(f.names.begin(), f.names.end(), name) != f.names.end());
        if (added == held) return;  // already known either way
        // Another spelling of the same name: which one a scan meets first is
        // the folder's business, so read it again.
        if (spellings != f.folds.end() && (added || spellings->second.spellings > 1)) {
            drop(at);
            return;
        }
        if (added) {
            f.names.emplace_back(name);
            f.folds.try_emplace(std::string(name)).first->second.spellings = 1;
        } else {
            f.names.erase(std::find(f.names.begin(), f.names.end(), name));
            if (last_.made == &spellings->second.made) last_ = Last{};
            f.folds.erase(spellings);
        }
    }

    void forget_all() {
        while (!folders_.empty()) drop(folders_.size() - 1);
    }

private:
    // A file made in a kept folder, followed through its notices: its own
    // creation, its writes and its close come in that order, each written
    // before the close that ends them; anything else, or anything after
    // the close, means it may hold other bytes now. Writes and a close of
    // another program's handle while the maker's is open may look like the
    // maker's own (the kernel merges notices alike that come one after
    // another): that program is not told apart.
    struct Made {
        enum State : uint8_t { None,  // not followed
                               Making,
                               Writing,
                               Closed,
                               Changed };
        State state = None;
        bool closed = false;  // the maker's handle is closed
        void follow(uint32_t mask) {
            if (state == None)
                return;
            else if (state == Making && (mask & IN_CREATE))
                state = Writing;
            else if (state == Writing && (mask & IN_MODIFY))
                return;
            else if (state == Writing && (mask & IN_CLOSE_WRITE) && closed)
                state = Closed;  // another writer's close before it would come twice
            else
                state = Changed;
        }
    };
    struct Open {
        dev_t dev;
        ino_t ino;
        int fd;
        std::string name;
    };
    struct Folder {
        dev_t dev;
        ino_t ino;
        int watch;
        uint64_t used;
        std::vector<std::string> names;
        // How many of the names fold alike, under the first of them: a
        // question needs no walk through the names, and no key of its own.
        // With one, the key is the only spelling, and a file made here
        // under it is followed.
        struct Fold {
            uint32_t spellings = 0;
            Made made;
        };
        std::unordered_map<std::string, Fold, FoldHash, SameFold> folds;
        bool follows = false;  // some file made here is followed
    };
    static constexpr size_t FOLDERS_KEPT = 128;

    // The record of the file made as exactly `name`, if it is followed.
    static Made* followed(Folder& f, std::string_view name) {
        auto at = f.folds.find(name);
        if (at == f.folds.end() || at->second.made.state == Made::None || at->first != name) return nullptr;
        return &at->second.made;
    }

    Folder* kept(dev_t dev, ino_t ino) {
        for (Folder& f : folders_)
            if (f.dev == dev && f.ino == ino) {
                f.used = ++clock_;
                return &f;
            }
        return nullptr;
    }

    const std::vector<std::string>* read_folder(int fd, dev_t dev, ino_t ino) {
        // The watch is set on the folder actually open, before it is read:
        // a change during the read shows in the list, in a notice, or both.
        int watch = notices_.watch(fd);
        if (!read_names(fd, scratch_)) {
            if (watch >= 0) notices_.unwatch(watch);
            return nullptr;
        }
        if (watch < 0) return &scratch_;
        // The same watch again: the folder was kept under an identity it no
        // longer has; the old list goes.
        for (size_t at = 0; at < folders_.size(); ++at)
            if (folders_[at].watch == watch) {
                drop(at);
                break;
            }
        if (folders_.size() >= FOLDERS_KEPT) {
            auto oldest = std::min_element(folders_.begin(), folders_.end(),
                                           [](const Folder& a, const Folder& b) { return a.used < b.used; });
            drop(static_cast<size_t>(oldest - folders_.begin()));
        }
        Folder f{dev, ino, watch, ++clock_, std::move(scratch_), {}, false};
        scratch_.clear();
        f.folds.reserve(f.names.size());
        for (const std::string& name : f.names) ++f.folds.try_emplace(name).first->second.spellings;
        folders_.push_back(std::move(f));
        return &folders_.back().names;
    }

    void drop(size_t at) {
        if (last_.watch == folders_[at].watch) last_ = Last{};
        notices_.unwatch(folders_[at].watch);
        folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // The file made last: its notices, one after another, need no lookup.
    struct Last {
        int watch = -1, fd = -1;
        std::string name;
        Made* made = nullptr;  // in its folder's `folds`
    };

    Notices& notices_;
    uint64_t clock_ = 0;
    std::vector<Folder> folders_;
    std::vector<std::string> scratch_;  // the answer for a folder not kept
    std::vector<Open> open_;            // files made() and not yet closed
    Last last_;
};

// Folders opened by name and kept open between calls, so that a path the
// install walks again and again (C:\GAME\DATA\...) costs no system call
// per folder. A kept folder stands for "the folder `name` in this parent"
// only while the parent's watch has said nothing about that name: any
// create, delete or move of it (a folder swapped for a link, say) drops it
// at the next take_changes(), and the next open looks again.
class KeptFolders {
public:
    explicit KeptFolders(Notices& notices) : notices_(notices) {}
    ~KeptFolders() { forget_all(); }
    KeptFolders(const KeptFolders&) = delete;
    KeptFolders& operator=(const KeptFolders&) = delete;

    // A kept folder's descriptor, lent to the caller (give it back with
    // release()); -1 when none is kept.
    int lend(dev_t pdev, ino_t pino, const std::string& name) {
        for (Kept& k : kept_)
            if (k.pino == pino && k.pdev == pdev && k.name == name) {
                k.used = ++clock_;
                ++holders(k.fd);
                return k.fd;
            }
        return -1;
    }

    // Keeps a folder just opened in the open folder `parent`; the caller's
    // descriptor is then lent. Nothing is kept without a watch.
    void keep(int parent, dev_t pdev, ino_t pino, const std::string& name, int fd, const struct stat& st) {
        int watch = notices_.watch(parent);
        if (watch < 0) return;
        if (kept_.size() >= FOLDERS_KEPT) {
            auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const Kept& a, const Kept& b) { return a.used < b.used; });
            drop(static_cast<size_t>(oldest - kept_.begin()));
        }
        kept_.push_back(Kept{pdev, pino, name, fd, st, true, watch, ++clock_});
        holders(fd) += 2;  // the list's and the caller's
    }

    // True when `fd` is one of ours (then it was given back, and closed
    // once nobody holds it).
    bool release(int fd) {
        if (fd < 0 || static_cast<size_t>(fd) >= lent_.size() || lent_[fd] == 0) return false;
        if (--lent_[fd] == 0) ::close(fd);
        return true;
    }

    bool identity(int fd, dev_t& dev, ino_t& ino) const {
        for (const Kept& k : kept_)
            if (k.fd == fd) {
                dev = k.st.st_dev;
                ino = k.st.st_ino;
                return true;
            }
        return false;
    }

    bool status(int fd, struct stat& st) const {
        for (const Kept& k : kept_)
            if (k.fd == fd && k.st_current) {
                st = k.st;
                return true;
            }
        return false;
    }

    void restat(int fd, const struct stat& st) {
        for (Kept& k : kept_)
            if (k.fd == fd && k.st.st_dev == st.st_dev && k.st.st_ino == st.st_ino) {
                k.st = st;
                k.st_current = true;
            }
    }

    void notice(const inotify_event& e) {
        if (e.mask & IN_CLOSE_WRITE) return;  // only files are written
        if (e.mask & (IN_ATTRIB | IN_MODIFY)) {
            // A kept folder's own times or mode set (setting only the
            // modification time is told as a modification): its status is
            // asked again. The parent's own concern no kept folder.
            for (Kept& k : kept_)
                if (k.watch == e.wd && e.len != 0 && k.name == e.name) k.st_current = false;
            return;
        }
        bool whole = e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF) || e.len == 0;
        std::string name = whole ? std::string() : std::string(e.name);
        for (size_t at = kept_.size(); at-- > 0;)
            if (kept_[at].watch == e.wd && (whole || kept_[at].name == name)) drop(at);
    }

    void forget_all() {
        while (!kept_.empty()) drop(kept_.size() - 1);
    }

private:
    struct Kept {
        dev_t pdev;
        ino_t pino;  // the parent's identity
        std::string name;
        int fd;
        struct stat st;   // the folder's own, identity and all
        bool st_current;  // false once its attributes changed
        int watch;        // the parent's
        uint64_t used;
    };
    static constexpr size_t FOLDERS_KEPT = 64;

    int& holders(int fd) {
        if (static_cast<size_t>(fd) >= lent_.size()) lent_.resize(static_cast<size_t>(fd) + 1);
        return lent_[fd];
    }

    void drop(size_t at) {
        notices_.unwatch(kept_[at].watch);
        int fd = kept_[at].fd;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(at));
        release(fd);
    }

    Notices& notices_;
    uint64_t clock_ = 0;
    std::vector<Kept> kept_;
    std::vector<int> lent_;  // holders of each descriptor kept (the list counts one)
};

// The keeper for Linux: one inotify instance serves the lists and the
// folders kept open.
class LinuxFolders final : public FolderKeeper {
public:
    const std::vector<std::string>* names(int fd, dev_t dev, ino_t ino) override { return names_.names(fd, dev, ino); }
    bool absent(dev_t dev, ino_t ino, const std::string& name) override { return names_.absent(dev, ino, name); }
    int lend(dev_t pdev, ino_t pino, const std::string& name) override { return kept_.lend(pdev, pino, name); }
    void keep(int parent, dev_t pdev, ino_t pino, const std::string& name, int fd, const struct stat& st) override {
        kept_.keep(parent, pdev, pino, name, fd, st);
    }
    bool release(int fd) override { return kept_.release(fd); }
    bool identity(int fd, dev_t& dev, ino_t& ino) const override { return kept_.identity(fd, dev, ino); }
    bool status(int fd, struct stat& st) const override { return kept_.status(fd, st); }
    void restat(int fd, const struct stat& st) override { kept_.restat(fd, st); }
    void made(dev_t dev, ino_t ino, const std::string& name, int fd) override { names_.made(dev, ino, name, fd); }
    void closing(int fd) override { names_.closing(fd); }
    void opened_for_writing(dev_t dev, ino_t ino, const std::string& name) override {
        names_.opened_for_writing(dev, ino, name);
    }
    bool left_as_closed(dev_t dev, ino_t ino, const std::string& name) override {
        return names_.left_as_closed(dev, ino, name);
    }

    void take_changes() override {
        bool complete = notices_.take([this](const inotify_event& e) {
            names_.notice(e);
            kept_.notice(e);
        });
        if (!complete) {
            names_.forget_all();
            kept_.forget_all();
        }
    }

private:
    // Declared first: the users of the notices go before them.
    Notices notices_;
    FolderNames names_{notices_};
    KeptFolders kept_{notices_};
};

}  // namespace

std::unique_ptr<FolderKeeper> make_folder_keeper() { return std::make_unique<LinuxFolders>(); }

}  // namespace kt::posix
