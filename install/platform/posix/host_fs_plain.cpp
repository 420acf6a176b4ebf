// POSIX hosts without Linux's change notices keep nothing between calls:
// every listing reads the folder again, through a descriptor of its own so
// that the caller's stays where it was.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/host_fs_posix.h"

namespace kt::posix {
namespace {

class PlainFolders final : public FolderKeeper {
public:
    const std::vector<std::string>* names(int fd, dev_t, ino_t) override {
        names_.clear();
        int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (own < 0) return nullptr;
        DIR* folder = fdopendir(own);
        if (!folder) {
            ::close(own);
            return nullptr;
        }
        while (const dirent* e = readdir(folder))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names_.emplace_back(e->d_name);
        closedir(folder);
        return &names_;
    }

private:
    std::vector<std::string> names_;  // the last listing
};

}  // namespace

std::unique_ptr<FolderKeeper> make_folder_keeper() { return std::make_unique<PlainFolders>(); }

}  // namespace kt::posix
