// The insides of the in-memory file system (mem_host_fs.h), shared by its
// two files: the tree and its setting-up calls, and the seam's calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mem_host_fs.h"

namespace kt_test {

struct MemHostFs::Node {
    struct Child {
        std::string name, alias;  // alias: "" unless made in alias mode
        std::shared_ptr<Node> node;
    };
    kt::EntryKind kind = kt::EntryKind::Folder;
    std::string data;    // a file's bytes
    std::string target;  // a link's
    bool read_only = false;
    int64_t mtime = 0;
    uint64_t object = 0;
    std::vector<Child> children;  // in the order they were made: the folder's own order
};

struct MemHostFs::Open {
    std::shared_ptr<Node> node;  // held: a removed file stays readable while open
    bool readable = false, writable = false;
    uint64_t position = 0;
};

// The names of a '/'-separated path, empty ones left out.
inline std::vector<std::string> path_names(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace kt_test
