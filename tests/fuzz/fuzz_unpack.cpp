// Feeds one archive through the whole install step (header, inflate, directory,
// entry walk, file writer, install.dat) into a private temporary machine.
// Anything written outside the destination folder, or a path that tried to
// leave its drive, stops the run as a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "flow/flow.h"
#include "host_dos.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void remove_root() { fs::remove_all(root); }

void make_root() {
    std::string templ = (fs::temp_directory_path() / "kt-fuzz-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        std::abort();
    root = templ;
    std::atexit(remove_root);
}

void check_confined() {
    if (host_dos_escape_seen()) {
        std::fprintf(stderr, "a path tried to leave its drive\n");
        std::abort();
    }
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
    fs::remove_all(root / "c");
    fs::create_directories(root / "c" / "KESTRANE");
    fs::create_directories(root / "d");
    {
        std::ofstream out(root / "d" / "KESTR_E1.CMP", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    host_dos_reset();
    host_dos_map('C', (root / "c").string());
    host_dos_map('D', (root / "d").string());
    host_dos_set_current("D:\\");
    host_dos_disk_limit(16u << 20);  // a hostile stream fills a small disk, not the host's
    standins_reset();
    FatalError error{};
    run_install_caught(&error);
    check_confined();
    return 0;
}
