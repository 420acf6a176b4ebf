// The scratch folder of one fuzzing process, removed at its exit: c/ is the
// hard disk with the install folder KESTRANE, d/ the CD holding the input
// as KESTR_E1.CMP.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz_scratch {

inline std::filesystem::path root;
inline void (*before_removal)() = nullptr;

inline void remove_root() {
    if (before_removal)
        before_removal();
    std::filesystem::remove_all(root);
}

// Made at the first call; `release` (if any) runs before the removal, for a
// machine that still holds the folders open.
inline const std::filesystem::path& make(const char* tag, void (*release)() = nullptr) {
    if (root.empty()) {
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        if (mkdtemp(templ.data()) == nullptr)
            std::abort();
        root = templ;
        before_removal = release;
        std::atexit(remove_root);
    }
    return root;
}

// A fresh c/KESTRANE, and the input as the archive on d/.
inline void lay_out(const uint8_t* data, size_t size) {
    std::filesystem::remove_all(root / "c");
    std::filesystem::create_directories(root / "c" / "KESTRANE");
    std::filesystem::create_directories(root / "d");
    std::ofstream out(root / "d" / "KESTR_E1.CMP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Stops the run when anything exists beside the install folder and the archive.
inline void check_confined() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string rel = std::filesystem::relative(e.path(), root).generic_string();
        bool allowed = rel == "c" || rel == "d" || rel == "d/KESTR_E1.CMP" || rel == "c/KESTRANE" ||
                       rel.rfind("c/KESTRANE/", 0) == 0;
        if (!allowed) {
            std::fprintf(stderr, "written outside the install folder: %s\n", rel.c_str());
            std::abort();
        }
    }
}

}  // namespace fuzz_scratch
