// The install.dat rewrite over the real virtual PC on any previous files:
// the input gives the old INSTALL.DAT, INSTALL.BAK and a leftover
// INSTALL.$$$ (each may be missing), the language and a disk limit. At every
// DOS call the previous settings must still be on the disk, and afterwards
// nothing may exist outside the install folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "fuzz_scratch.h"
#include "lang/lang.h"
#include "platform_pc.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

fs::path in_dir(const char* name) { return fuzz_scratch::root / "c" / "KESTRANE" / name; }

std::optional<std::string> contents(const char* name) {
    std::error_code ec;
    if (!fs::is_regular_file(in_dir(name), ec))
        return std::nullopt;
    std::ifstream in(in_dir(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void put(const char* name, const std::optional<std::string>& text) {
    if (!text)
        return;
    std::ofstream out(in_dir(name), std::ios::binary | std::ios::trunc);
    out << *text;
}

// The input cut at the first two bytes "\xFF\xFE" into parts; a part that is
// exactly "-" stands for a missing file.
std::optional<std::string> part(const std::string& input, size_t& at) {
    if (at > input.size())
        return std::nullopt;
    size_t end = input.find("\xFF\xFE", at);
    std::string p = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? input.size() + 1 : end + 2;
    if (p == "-")
        return std::nullopt;
    return p;
}

std::optional<std::string> previous;  // the settings that must never be lost
bool leftover_counts = false;         // the new file of a stopped run holds them

void check_previous_kept() {
    if (!previous)
        return;
    if (contents("INSTALL.DAT") == previous || contents("INSTALL.BAK") == previous)
        return;
    if (leftover_counts && contents("INSTALL.$$$") == previous)
        return;
    std::fprintf(stderr, "the previous settings are on the disk no more\n");
    std::abort();
}

}  // namespace

// Input: old INSTALL.DAT, INSTALL.BAK, INSTALL.$$$, then one byte of
// options (bits 0-2 the language, bit 3 a disk limit of the next byte's
// value times 16).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = fuzz_scratch::make("kt-fuzz-dat", pc_kit::remove_pc);
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    std::optional<std::string> dat = part(input, at), bak = part(input, at), leftover = part(input, at);
    std::string options = part(input, at).value_or("");
    uint8_t flags = options.empty() ? 0 : static_cast<uint8_t>(options[0]);
    int64_t limit = flags & 8 ? 16 * (options.size() > 1 ? static_cast<uint8_t>(options[1]) : 0) : -1;

    pc_kit::remove_pc();
    fs::remove_all(root / "c");
    fs::create_directories(root / "c" / "KESTRANE");
    put("INSTALL.DAT", dat);
    put("INSTALL.BAK", bak);
    put("INSTALL.$$$", leftover);
    previous = dat ? dat : leftover;
    leftover_counts = !dat && leftover;
    pc_kit::install_pc({root, check_previous_kept, limit, nullptr});
    standins_reset();
    language_index = static_cast<int16_t>((flags & 7) % 5);
    try {
        enter_dir(dest_dir);
        update_install_dat();
        std::optional<std::string> now = contents("INSTALL.DAT");
        if (!now || now->find("PATH=D:\\\r\nLANGUAGE=") == std::string::npos)
            std::abort();  // a finished rewrite ends with the new lines
    } catch (const FatalError&) {
    }
    check_previous_kept();
    fuzz_scratch::check_confined();
    return 0;
}
