// Feeds one archive through the whole install step over the real virtual
// PC's file layer (drive map, DOS paths, host calls relative to open
// folders) on a scratch folder; after every input nothing may exist outside
// the destination folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "flow/flow.h"
#include "platform_pc.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void remove_root() {
    pc_kit::remove_pc();
    fs::remove_all(root);
}

void make_root() {
    std::string templ = (fs::temp_directory_path() / "kt-fuzz-pc-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        std::abort();
    root = templ;
    std::atexit(remove_root);
}

void check_confined() {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).generic_string();
        bool allowed = rel == "c" || rel == "d" || rel == "d/KESTR_E1.CMP" || rel == "c/KESTRANE" ||
                       rel.rfind("c/KESTRANE/", 0) == 0;
        if (!allowed) {
            std::fprintf(stderr, "written outside the destination: %s\n", rel.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (root.empty())
        make_root();
    pc_kit::remove_pc();
    fs::remove_all(root / "c");
    fs::create_directories(root / "c" / "KESTRANE");
    fs::create_directories(root / "d");
    {
        std::ofstream out(root / "d" / "KESTR_E1.CMP", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A hostile stream fills a small disk, not the host's.
    pc_kit::install_pc({root, nullptr, 16 << 20, nullptr});
    standins_reset();
    FatalError error{};
    run_install_caught(&error);
    check_confined();
    return 0;
}
