/*
 * Unpacks in two stages: begin(), data() and end() write each entry to a temporary file in the
 * folder where it belongs, and commit() then renames them all. The state they share holds the
 * root's descriptor, the folder last opened, the temporary files waiting and the folders made.
 * abandon(), which the destructor runs, undoes whatever those lists still hold, and a commit()
 * that went through has emptied them. The calls must come as begin, any number of data, end for
 * each entry, one entry at a time, with commit after the last.
 */
#include "unpack_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/cp437.h"

namespace cmp {

namespace {

// Reads errno, so it must be called before another library or system call can change it.
std::string error_text() { return std::strerror(errno); }

// The host names of an entry's parts (the archive's are code page 437).
std::vector<std::string> host_parts(const std::string& name) {
    // Starting with one empty part means a name without a separator gives one part, while
    // DATA\MAPS\A.MAP gives three.
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    for (std::string& p : parts)
        p = kt::cp437_to_utf8(p);
    return parts;
}

// Joins the first `count` parts; a count of 0 gives "", the key that open_folder() uses for the
// root itself.
std::string join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

}  // namespace

// A descriptor of -1 means nothing is open. `folder` may be the same descriptor as `root`, so each
// close of a folder first checks that it is not the root.
struct FolderWriter::State {
    std::string root_path;
    int root = -1;
    bool root_made = false;
    // The folder of the last file, kept open: files come sorted by folder.
    std::string folder_key;
    int folder = -1;
    // The order matters: abandon() goes through it backwards, so that a child folder goes before
    // its parent.
    std::vector<std::string> made;  // folders made, parents first (relative)
    // A file written under `temp` that is to become `name` in the same folder.
    struct Pending {
        std::vector<std::string> folder;  // host names of the folder's levels
        std::string temp;
        std::string name;
    };
    std::vector<Pending> pending;
    int out = -1;
    std::string out_path;  // for messages
    unsigned counter = 0;
    // The process number keeps two running tools apart and the counter keeps the files of one run
    // apart, as in "+cmptool1234.1".
    std::string temp_prefix = "+cmptool" + std::to_string(getpid()) + ".";

    std::string shown(const std::string& relative) const { return root_path + "/" + relative; }

    [[noreturn]] void refuse(const std::string& relative, const std::string& why) const {
        throw OutputError(shown(relative) + ": " + why);
    }

    // Why an existing entry cannot stand where a folder or file is to go.
    void check_kind(int dir, const std::string& name, const std::string& relative, bool want_folder) const {
        // The look does not follow a link, so the link itself is seen. A name that cannot be
        // looked at passes, and the caller's own system call then reports the trouble. An existing
        // plain file passes where a file is to go, since commit() replaces it.
        struct stat st;
        if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        if (S_ISLNK(st.st_mode))
            refuse(relative, "a symbolic link is in the way; links are never followed, so nothing was written");
        if (want_folder && !S_ISDIR(st.st_mode))
            refuse(relative, "not a folder, but a folder is to go there");
        if (!want_folder && S_ISDIR(st.st_mode))
            refuse(relative, "a folder, but a file is to go there");
        if (!want_folder && !S_ISREG(st.st_mode))
            refuse(relative, "not a plain file (a device, FIFO or socket); refused");
    }

    // Returns the descriptor of the folder made of the first `count` parts, making missing levels
    // on the way. It still belongs to the state: callers must not close it, and it holds good
    // until the next open_folder() or close_folder().
    int open_folder(const std::vector<std::string>& parts, size_t count) {
        std::string key = join(parts, count);
        if (folder >= 0 && key == folder_key)
            return folder;
        if (folder >= 0 && folder != root)
            ::close(folder);
        // Cleared before the walk, so that a throw halfway does not leave a closed descriptor to
        // be taken for the folder still open.
        folder = -1;
        int dir = root;
        for (size_t i = 0; i < count; ++i) {
            std::string relative = join(parts, i + 1);
            // O_NOFOLLOW guards just the last part of a path, which is why the walk opens one
            // level at a time, each relative to its parent.
            int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                if (mkdirat(dir, parts[i].c_str(), 0777) != 0)
                    refuse(relative, "cannot make the folder: " + error_text());
                // Noted as soon as it exists, so abandon() can take it back even if the next step
                // fails.
                made.push_back(relative);
                next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (next < 0) {
                // check_kind() may change errno, so the first error is kept. When a link or a file
                // is in the way check_kind() throws with that reason; otherwise the open's own
                // error is told.
                int err = errno;
                check_kind(dir, parts[i], relative, true);
                errno = err;
                refuse(relative, "cannot open the folder: " + error_text());
            }
            if (dir != root)
                ::close(dir);
            dir = next;
        }
        folder = dir;
        folder_key = key;
        return dir;
    }

    void close_folder() {
        if (folder >= 0 && folder != root)
            ::close(folder);
        folder = -1;
        folder_key.clear();
    }

    // Temporary files go first, then the folders made, children before parents, and last the root
    // if it was made here; a folder must be empty to be removed. One that holds anything else
    // stays, as its removal fails.
    void abandon() {
        if (out >= 0)
            ::close(out);
        out = -1;
        for (const Pending& p : pending) {
            // Runs in a destructor, so a folder that cannot be reached is passed over and the
            // other files still get their turn.
            try {
                int dir = open_folder(p.folder, p.folder.size());
                unlinkat(dir, p.temp.c_str(), 0);
            } catch (const FormatError&) {
            }
        }
        pending.clear();
        close_folder();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            unlinkat(root, it->c_str(), AT_REMOVEDIR);
        made.clear();
        if (root >= 0)
            ::close(root);
        root = -1;
        if (root_made)
            ::rmdir(root_path.c_str());
    }
};

FolderWriter::FolderWriter(const std::string& folder) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.root_path = folder;
    // Makes the last level of the path only. An existing file of that name also gives EEXIST, and
    // is then refused by O_DIRECTORY in the open below.
    if (::mkdir(folder.c_str(), 0777) == 0)
        s.root_made = true;
    else if (errno != EEXIST)
        throw OutputError(folder + ": cannot make the folder: " + error_text());
    s.root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.root < 0)
        throw OutputError(folder + ": cannot open the folder: " + error_text());
}

FolderWriter::~FolderWriter() { state_->abandon(); }

void FolderWriter::begin(const ListedEntry& e) {
    State& s = *state_;
    std::vector<std::string> parts = host_parts(e.name);
    std::string name = parts.back();
    int dir = s.open_folder(parts, parts.size() - 1);
    std::string relative = join(parts, parts.size());
    // Asked before any data is written, so a clash is told early; commit() asks again before it
    // replaces anything.
    s.check_kind(dir, name, relative, false);
    // A name no stored entry can have: '+' is refused in every stored name.
    std::string temp;
    // O_EXCL makes the call fail when the name is taken, by a leftover file for instance, and the
    // loop then tries the next number.
    for (;;) {
        temp = s.temp_prefix + std::to_string(++s.counter);
        s.out = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (s.out >= 0 || errno != EEXIST)
            break;
    }
    if (s.out < 0)
        s.refuse(relative, "cannot create: " + error_text());
    s.out_path = relative;
    parts.pop_back();
    // Listed only once the file exists, so abandon() does not look for files that were not
    // created.
    s.pending.push_back({parts, temp, name});
}

void FolderWriter::data(const uint8_t* bytes, size_t n) {
    State& s = *state_;
    while (n > 0) {
        // A write may take less than it was given: if 4096 of 10000 bytes went out, the next round
        // starts at byte 4096 with 5904 left.
        ssize_t done = ::write(s.out, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            s.refuse(s.out_path, "cannot write: " + (done < 0 ? error_text() : std::string("the disk is full")));
        bytes += done;
        n -= static_cast<size_t>(done);
    }
}

void FolderWriter::end(const ListedEntry&) {
    State& s = *state_;
    int fd = s.out;
    // Cleared before the close, so that abandon() does not close the same descriptor again if this
    // close reports an error.
    s.out = -1;
    if (::close(fd) != 0)
        s.refuse(s.out_path, "cannot write: " + error_text());
}

size_t FolderWriter::commit() {
    State& s = *state_;
    // Drops the folder left open from writing, so the first file's folder is walked again from the
    // root.
    s.close_folder();
    size_t done = 0;
    for (const State::Pending& p : s.pending) {
        int dir = s.open_folder(p.folder, p.folder.size());
        std::string relative = p.folder.empty() ? p.name : join(p.folder, p.folder.size()) + "/" + p.name;
#ifdef RENAME_NOREPLACE
        // Where nothing has the name yet (a fresh unpack) there is nothing
        // to look at first.
        if (renameat2(dir, p.temp.c_str(), dir, p.name.c_str(), RENAME_NOREPLACE) == 0) {
            ++done;
            continue;
        }
#endif
        // Reached when the name is taken or the call above is not to be had. The rename below
        // replaces an existing plain file, so what stands there is checked first.
        s.check_kind(dir, p.name, relative, false);
        if (renameat(dir, p.temp.c_str(), dir, p.name.c_str()) != 0)
            s.refuse(relative, "cannot put in place: " + error_text());
        ++done;
    }
    // From here abandon() finds nothing to undo and just closes the root. The lists are emptied
    // after the last rename, so a throw before that still has the remaining temporary files
    // removed.
    s.pending.clear();
    s.made.clear();
    s.root_made = false;
    s.close_folder();
    return done;
}

}  // namespace cmp
