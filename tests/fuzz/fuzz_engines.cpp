// Feeds one archive through the whole install step twice, once on each
// decoder engine, on the shipped virtual PC over an in-memory disk, and
// stops on any difference between the two runs: the files written and their
// bytes, the fatal error and its argument, and the progress figures at every
// frame.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "extract/decode_engine.h"
#include "extract/extract.h"
#include "fuzz_memory.h"
#include "spine/state.h"
#include "standins.h"

namespace {

struct Run {
    bool failed = false;
    FatalError error{};
    std::vector<std::string> frames;          // progress figures and file name at each frame
    std::map<std::string, std::string> disk;  // every file under C:, with its bytes
};

std::string frame_figures() {
    return std::to_string(progress_read) + "/" + std::to_string(progress_total) + " " +
           std::to_string(progress_file_done) + "/" + std::to_string(progress_file_size) + " " + output_path;
}

Run install_with(const DecodeEngine& engine, const uint8_t* data, size_t size) {
    auto mem = fuzz_memory::install(data, size);
    standins_reset();
    Run run;
    on_flip_page = [&run] { run.frames.push_back(frame_figures()); };
    decode_engine = &engine;
    run.failed = run_install_caught(&run.error);
    on_flip_page = nullptr;
    fuzz_memory::check_confined(*mem);
    const std::string c = fuzz_memory::ROOT + "/c/";
    for (const std::string& rel : mem->tree(c))
        run.disk[rel] = rel.back() == '/' ? "" : *mem->contents(c + rel);
    return run;
}

[[noreturn]] void differ(const char* what, const std::string& zlib_side, const std::string& isal_side) {
    std::fprintf(stderr, "the engines differ in %s:\n  zlib:  %s\n  isa-l: %s\n", what, zlib_side.c_str(),
                 isal_side.c_str());
    std::abort();
}

std::string error_text(const Run& r) {
    return r.failed ? std::to_string(r.error.code) + " " + r.error.arg : std::string("no error");
}

void compare(const Run& z, const Run& i) {
    if (error_text(z) != error_text(i))
        differ("the fatal error", error_text(z), error_text(i));
    for (size_t k = 0; k < z.frames.size() || k < i.frames.size(); ++k) {
        std::string a = k < z.frames.size() ? z.frames[k] : "(none)";
        std::string b = k < i.frames.size() ? i.frames[k] : "(none)";
        if (a != b)
            differ(("frame " + std::to_string(k)).c_str(), a, b);
    }
    for (const auto& [path, bytes] : z.disk) {
        auto other = i.disk.find(path);
        if (other == i.disk.end())
            differ("the files written", path, "(missing)");
        if (other->second != bytes)
            differ("a file's bytes", path + " " + std::to_string(bytes.size()) + " bytes",
                   std::to_string(other->second.size()) + " bytes");
    }
    for (const auto& [path, bytes] : i.disk)
        if (!z.disk.count(path))
            differ("the files written", "(missing)", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run with_zlib = install_with(zlib_engine, data, size);
    Run with_isal = install_with(isal_engine, data, size);
    compare(with_zlib, with_isal);
    return 0;
}
