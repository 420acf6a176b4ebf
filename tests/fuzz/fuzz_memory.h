// The in-memory machine of one fuzzing input: the shipped virtual PC over
// the tests' in-memory file system, c/ the hard disk with the install folder
// KESTRANE and a 16 MiB budget (a hostile stream fills it, not the host's
// disk), d/ the CD holding the input as KESTR_E1.CMP. Nothing touches the
// host's disk, so an input costs no system call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mem_host_fs.h"
#include "platform_pc.h"

namespace fuzz_memory {

inline const std::string ROOT = "/fuzz";

// A fresh file system laid out for one input, and the machine over it.
inline std::shared_ptr<kt_test::MemHostFs> install(const uint8_t* data, size_t size) {
    pc_kit::remove_pc();
    kt_test::MemFsOptions options;
    options.free_bytes = 16u << 20;
    auto mem = std::make_shared<kt_test::MemHostFs>(options);
    mem->put_folder(ROOT + "/c/KESTRANE");
    mem->put_file(ROOT + "/d/KESTR_E1.CMP", std::string(reinterpret_cast<const char*>(data), size));
    pc_kit::install_pc({ROOT, nullptr, -1, mem});
    return mem;
}

// Ends the machine, then stops the run when anything exists beside the
// install folder and the archive, or a host handle was left open.
inline void check_confined(const kt_test::MemHostFs& mem) {
    pc_kit::remove_pc();
    for (const std::string& rel : mem.tree(ROOT)) {
        const bool allowed = rel == "c/" || rel == "d/" || rel == "d/KESTR_E1.CMP" || rel.rfind("c/KESTRANE/", 0) == 0;
        if (!allowed) {
            std::fprintf(stderr, "written outside the install folder: %s\n", rel.c_str());
            std::abort();
        }
    }
    if (mem.open_handles() != 0) {
        std::fprintf(stderr, "%zu host handles left open at the end of the program\n", mem.open_handles());
        std::abort();
    }
}

}  // namespace fuzz_memory
