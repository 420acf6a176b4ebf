// Feeds one archive through the whole install step twice, once on each
// decoder engine, on the shipped virtual PC over an in-memory disk, and
// stops where the ISA-L engine's run breaks the contract the engines keep
// with the reference (extract/decode_engine.h), as the reference judges the
// archive's stream: the files written and their bytes, the fatal error and
// its argument, and the progress figures at every frame. Nothing may ever go
// past an entry's declared size or outside the install folder.

#include <algorithm>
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
#include "reference_inflate.h"
#include "spine/fatal_error.h"
#include "spine/state.h"
#include "standins.h"

namespace {

struct Frame {
    uint32_t read;        // progress_read, which may run one read ahead on ISA-L
    std::string figures;  // the other figures and the file name
    uint32_t file_done;
    uint32_t file_size;
};

struct Run {
    bool failed = false;
    FatalError error{};
    std::vector<Frame> frames;                // at each frame
    std::map<std::string, std::string> disk;  // every file under C:, with its bytes
};

Frame frame_figures() {
    return {progress_read,
            std::to_string(progress_total) + " " + std::to_string(progress_file_done) + "/" +
                std::to_string(progress_file_size) + " " + output_path,
            progress_file_done, progress_file_size};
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

[[noreturn]] void broken(const char* what, const std::string& zlib_side, const std::string& isal_side) {
    std::fprintf(stderr, "the ISA-L engine breaks the contract: %s\n  zlib:  %s\n  isa-l: %s\n", what,
                 zlib_side.c_str(), isal_side.c_str());
    std::abort();
}

std::string error_text(const Run& r) {
    return r.failed ? std::to_string(r.error.code) + " " + r.error.arg : std::string("no error");
}

// How the reference judges the stream the decoder gets: the packed bytes
// the archive holds, as far as packed_size lets it take them; and the error
// that meets a decoder wanting more: a read error where the file is cut
// short, a damaged stream where packed_size is used up. An archive without a
// header has no stream: its runs must be alike.
struct Judgement {
    Reference reference;
    int16_t input_end;
};

Judgement judge(const uint8_t* data, size_t size) {
    if (size < 12)
        return {Reference::finished, errReadFile};
    uint32_t packed = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    bool cut = size - 12 < packed;
    return {reference_on(data + 12, cut ? size - 12 : packed), cut ? errReadFile : errPackedRead};
}

// What holds for every run: no file past its entry's declared size, none
// outside the install folder.
void check_bounds(const Run& r, const char* engine) {
    std::map<std::string, uint32_t> declared;
    for (const Frame& f : r.frames) {
        if (f.file_done > f.file_size)
            broken("a file written past its declared size", engine, f.figures);
        declared[f.figures.substr(f.figures.rfind(' ') + 1)] = f.file_size;
    }
    for (const auto& [path, bytes] : r.disk) {
        if (path.rfind("KESTRANE/", 0) != 0)
            broken("a file outside the install folder", engine, path);
        std::string dos = "C:\\" + path;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        auto d = declared.find(dos);
        bool rewritten = path == "KESTRANE/INSTALL.DAT";  // the installer writes it anew after the unpacking
        if (d != declared.end() && bytes.size() > d->second && !rewritten)
            broken("a file longer than its declared size", engine, path);
    }
}

// ISA-L's frames are the reference's first ones, with progress_read at most
// one read ahead; `all`: every one of them.
void check_frames(const Run& z, const Run& i, bool all) {
    if (i.frames.size() > z.frames.size() || (all && i.frames.size() != z.frames.size()))
        broken("the number of frames", std::to_string(z.frames.size()), std::to_string(i.frames.size()));
    for (size_t k = 0; k < i.frames.size(); ++k) {
        const Frame& a = z.frames[k];
        const Frame& b = i.frames[k];
        if (a.figures != b.figures || b.read < a.read || b.read > a.read + 8192)
            broken(("frame " + std::to_string(k)).c_str(), std::to_string(a.read) + " " + a.figures,
                   std::to_string(b.read) + " " + b.figures);
    }
}

// Every file of `shorter` is in `longer` and begins its bytes; `within`: by
// at most that many bytes in all.
void check_prefix(const Run& shorter, const Run& longer, size_t within, const char* what) {
    size_t missing = 0;
    for (const auto& [path, bytes] : shorter.disk) {
        auto other = longer.disk.find(path);
        if (other == longer.disk.end() || other->second.compare(0, bytes.size(), bytes) != 0)
            broken(what, path, other == longer.disk.end() ? "(missing)" : std::to_string(other->second.size()) + " bytes");
        missing += other->second.size() - bytes.size();
    }
    for (const auto& [path, bytes] : longer.disk)
        if (!shorter.disk.count(path))
            missing += bytes.size();
    if (missing > within)
        broken(what, std::to_string(missing) + " bytes more", "within " + std::to_string(within));
}

size_t written(const Run& r) {
    size_t n = 0;
    for (const auto& [path, bytes] : r.disk)
        n += bytes.size();
    return n;
}

void check(const Judgement& judged, const Run& z, const Run& i) {
    check_bounds(z, "zlib");
    check_bounds(i, "isa-l");
    switch (judged.reference) {
    case Reference::finished:  // the same in every way
        if (error_text(z) != error_text(i))
            broken("the fatal error", error_text(z), error_text(i));
        check_frames(z, i, true);
        check_prefix(i, z, 0, "the files written");
        check_prefix(z, i, 0, "the files written");
        break;
    case Reference::starved:  // alike, but at its input's end a window may be missing
    case Reference::doomed:   // or its header refused a little before the reference's
        if (error_text(z) != error_text(i) && !(i.failed && i.error.code == judged.input_end) &&
            !(judged.reference == Reference::doomed && i.failed && i.error.code == errPackedRead))
            broken("the fatal error of an input cut short", error_text(z), error_text(i));
        check_frames(z, i, false);
        check_prefix(i, z, i.frames.size() == z.frames.size() ? 0 : 32768, "the files written from an input cut short");
        break;
    case Reference::refused_code:  // an error, or success with every CRC right
    case Reference::refused:       // an error, alike as far as both go, within a window
        if (!i.failed && judged.reference == Reference::refused)
            broken("a stream the reference refuses for no code of its own, installed", error_text(z), error_text(i));
        if (written(i) <= written(z))
            check_prefix(i, z, 32768, "the files written before the fault");
        else
            check_prefix(z, i, judged.reference == Reference::refused ? 32768 : SIZE_MAX,
                         "the files written after the fault");
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run with_zlib = install_with(zlib_engine, data, size);
    Run with_isal = install_with(isal_engine, data, size);
    check(judge(data, size), with_zlib, with_isal);
    return 0;
}
