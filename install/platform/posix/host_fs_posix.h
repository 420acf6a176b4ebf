// The seam inside the POSIX host's file system: its portable core
// (host_fs_posix.cpp, openat() and friends) asks a FolderKeeper for folder
// listings and for folders kept open between calls. Linux keeps both exact
// through inotify (host_fs_linux.cpp); elsewhere nothing is kept and every
// question reads the folder (host_fs_plain.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace kt::posix {

class FolderKeeper {
public:
    virtual ~FolderKeeper() = default;

    // The names in the open folder `fd` (identity `dev`, `ino`), without "."
    // and "..", in the folder's own order; null when it cannot be read. Good
    // until the next call.
    virtual const std::vector<std::string>* names(int fd, dev_t dev, ino_t ino) = 0;
    // True when a kept list of the folder holds no name that folds like
    // `name` (ASCII case); false when one does or nothing is kept.
    virtual bool absent(dev_t dev, ino_t ino, const std::string& name) {
        (void)dev, (void)ino, (void)name;
        return false;
    }

    // A kept descriptor of the folder `name` in the folder (`pdev`, `pino`),
    // lent to the caller until release(); -1 when none is kept.
    virtual int lend(dev_t pdev, ino_t pino, const std::string& name) {
        (void)pdev, (void)pino, (void)name;
        return -1;
    }
    // Offers the folder `fd`, just opened as `name` in the open folder
    // `parent` (`st` its status), for keeping; when it is kept, the caller's
    // descriptor counts as lent.
    virtual void keep(int parent, dev_t pdev, ino_t pino, const std::string& name, int fd, const struct stat& st) {
        (void)parent, (void)pdev, (void)pino, (void)name, (void)fd, (void)st;
    }
    // True when `fd` is a kept descriptor: it is given back, and closed once
    // nobody holds it. False for any other descriptor, which the caller
    // closes.
    virtual bool release(int fd) {
        (void)fd;
        return false;
    }
    // The identity of a kept descriptor, known without a system call.
    virtual bool identity(int fd, dev_t& dev, ino_t& ino) const {
        (void)fd, (void)dev, (void)ino;
        return false;
    }
    // The status of a kept folder as it was kept, or as last noted by
    // restat() after its own entry changed (its times or mode set): false
    // when there is none to give. Entries made inside it leave it alone,
    // as they leave a directory's entry alone on DOS, so that looking a
    // folder up while files are made in it costs no system call.
    virtual bool status(int fd, struct stat& st) const {
        (void)fd, (void)st;
        return false;
    }
    virtual void restat(int fd, const struct stat& st) { (void)fd, (void)st; }

    // Brings what is kept up to date with the changes made since the last
    // call (HostFs::take_changes).
    virtual void take_changes() {}

    // The file `fd` was just made as `name` in the folder (`dev`, `ino`),
    // and `fd` is about to be closed: what follows them is followed, for
    // left_as_closed().
    virtual void made(dev_t dev, ino_t ino, const std::string& name, int fd) {
        (void)dev, (void)ino, (void)name, (void)fd;
    }
    virtual void closing(int fd) { (void)fd; }
    // An existing file `name` in the folder was opened for writing.
    virtual void opened_for_writing(dev_t dev, ino_t ino, const std::string& name) {
        (void)dev, (void)ino, (void)name;
    }
    // True when the notices taken so far show `name` in the folder as the
    // file made() there and closed since, with nothing done to it after
    // (HostFs::known_as_closed).
    virtual bool left_as_closed(dev_t dev, ino_t ino, const std::string& name) {
        (void)dev, (void)ino, (void)name;
        return false;
    }
};

// The keeper of the host this build is for.
std::unique_ptr<FolderKeeper> make_folder_keeper();

}  // namespace kt::posix
