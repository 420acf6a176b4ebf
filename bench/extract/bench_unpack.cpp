// The install step's throughput on each decoder engine against that engine's
// bare decoding of the same stream into 32 KiB windows, and
// how long an interactive Large install takes when every pass of the file
// loop waits for one frame. bench_extract runs on the virtual PC's own DOS
// services; bench_extract_standin on the tests' host stand-in, which can
// also offer a disk that keeps nothing, to show the extraction's own cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cmp_archive.h"
#include "extract/decode_engine.h"
#include "flow/flow.h"
#include "standins.h"
#ifdef KT_BENCH_STANDIN_DOS
#include "host_dos.h"
#endif

namespace fs = std::filesystem;
using cmp::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

struct Rng {
    uint32_t s = 0x9E3779B9u;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

// A game's mix: text and scripts, level maps, pictures, sampled sound stored
// as V files, and already-packed video that hardly compresses.
Bytes game_file(Rng& r, int kind, size_t size) {
    Bytes b(size);
    static const char words[] = "the gate north tower key guard lantern river stone door ";
    switch (kind) {
    case 0:
        for (size_t i = 0; i < size; ++i)
            b[i] = static_cast<uint8_t>(words[(i + r.next() % 3 * (i % 11 == 0)) % (sizeof words - 1)]);
        break;
    case 1:
        for (size_t i = 0; i < size; ++i)
            b[i] = static_cast<uint8_t>(r.next() % 9 == 0 ? r.next() : b[i >= 64 ? i - 64 : 0] + (i % 64 == 0));
        break;
    case 2: {
        double phase = 0;
        for (size_t i = 0; i < size; ++i) {
            phase += 0.07 + 0.03 * std::sin(static_cast<double>(i) / 5000.0);
            b[i] = static_cast<uint8_t>(128 + 90 * std::sin(phase) + static_cast<int>(r.next() % 7) - 3);
        }
        break;
    }
    default:
        for (size_t i = 0; i < size; ++i)
            b[i] = static_cast<uint8_t>(r.next() >> 13);
    }
    return b;
}

struct Fixture {
    Bytes archive;
    uint64_t unpacked = 0;
    int files = 0;
    fs::path root;
    Fixture() {
        Rng r;
        std::vector<cmp::Entry> entries;
        const char* dirs[] = {"DATA", "MAPS", "GFX", "SOUND\\SPEECH", "MOVIES", "TEXT"};
        const char* exts[] = {".TXT", ".MAP", ".VOC", ".ANM"};
        const uint64_t target = 21u << 20;
        while (unpacked < target) {
            int kind = static_cast<int>(r.next() % 10);
            kind = kind < 3 ? 0 : kind < 6 ? 1
                              : kind < 8   ? 2
                                           : 3;
            size_t size = static_cast<size_t>(std::exp(7.0 + (r.next() % 1000) / 1000.0 * 5.8));
            size = std::min<size_t>(size, target - unpacked);
            char name[64];
            std::snprintf(name, sizeof name, "%s\\F%04d%s", dirs[r.next() % 6], files, exts[kind]);
            entries.push_back({name, game_file(r, kind, size)});
            unpacked += size;
            ++files;
        }
        archive = cmp::build_archive(entries, 9);
        std::string templ = (fs::temp_directory_path() / "kt-bench-XXXXXX").string();
        root = mkdtemp(templ.data());
        fs::create_directories(root / "d");
        std::ofstream(root / "d" / "KESTR_E3.CMP", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// C: is a fresh hard disk folder, D: the CD with the archive.
void fresh_machine(Fixture& f, bool store_data) {
    // C:'s own folder stays: the virtual PC keeps it open once mapped.
    fs::create_directories(f.root / "c");
    for (const auto& e : fs::directory_iterator(f.root / "c"))
        fs::remove_all(e.path());
    fs::create_directories(f.root / "c" / "KESTRANE");
#ifdef KT_BENCH_STANDIN_DOS
    host_dos_reset();
    host_dos_map('C', (f.root / "c").string());
    host_dos_map('D', (f.root / "d").string());
    host_dos_set_current("D:\\");
    host_dos_null_disk(!store_data);
#else
    // The virtual PC builds itself from the environment at its first service.
    (void)store_data;
    static bool made = false;
    if (!made) {
        std::string drives = "C=" + (f.root / "c").string() + ";D=cd:" + (f.root / "d").string();
        setenv("KT_DRIVES", drives.c_str(), 1);
        setenv("KT_BACKEND", "headless", 1);
        made = true;
    }
#endif
}

// The bare decoder: the stream in 8192-byte reads from memory into one
// 32 KiB window, each full window only looked at.
const uint8_t* bare_next;
size_t bare_left;
uint64_t bare_sum;

uint32_t bare_input(void*, const uint8_t** next) {
    uint32_t n = bare_left < 8192 ? static_cast<uint32_t>(bare_left) : 8192;
    *next = bare_next;
    bare_next += n;
    bare_left -= n;
    return n;
}

void bare_window(void*, uint8_t* window, uint32_t length) { bare_sum += window[length - 1]; }

double bare_decode_seconds(const DecodeEngine* engine, const Bytes& archive) {
    static uint8_t window[32768];
    auto start = Clock::now();
    bare_next = archive.data() + 12;
    bare_left = archive.size() - 12;
    uint32_t last = 0;
    if (decode_stream(engine, window, sizeof window, bare_input, bare_window, nullptr, &last) != DECODE_FINISHED)
        throw std::runtime_error("bench stream did not decode");
    benchmark::DoNotOptimize(bare_sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double install_seconds(Fixture& f, bool store_data) {
    fresh_machine(f, store_data);
    standins_reset();
    install_size = 2;
    auto start = Clock::now();
    FatalError e{};
    // A disk that keeps nothing cannot rename install.dat into place; the
    // unpacking is over by then.
    if (run_install_caught(&e) && (store_data || e.arg != "install.dat"))
        throw std::runtime_error("bench install failed: " + std::to_string(e.code) + " " + e.arg);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const DecodeEngine* const engines[] = {
    &zlib_engine,
#ifdef KT_HAVE_ISAL
    &isal_engine,
#endif
};

// The whole pipeline and the bare decoder of one engine in one run, so the
// ratio compares like with like on a busy machine. Argument engine: 0 zlib,
// 1 ISA-L. Argument store_data 1: files stored on the host's disk; 0
// (stand-in DOS only): a disk that keeps nothing, which leaves the
// extraction's own work (decode, CRC, filter, the file loop) against the
// bare decoder.
void BM_InstallAgainstBareDecode(benchmark::State& state) {
    const DecodeEngine* engine = engines[state.range(0)];
    bool store_data = state.range(1) != 0;
    Fixture& f = fixture();
    state.SetLabel(engine->name);
    const DecodeEngine* build_engine = decode_engine;
    decode_engine = engine;
    double bare = 0, pipeline = 0;
    for (auto _ : state) {
        double b = bare_decode_seconds(engine, f.archive);
        double p = install_seconds(f, store_data);
        bare += b;
        pipeline += p;
        state.SetIterationTime(p);
    }
    double mb = static_cast<double>(f.unpacked) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["files"] = f.files;
    state.counters["unpacked_MB"] = static_cast<double>(f.unpacked) / 1e6;
    state.counters["packed_MB"] = static_cast<double>(f.archive.size()) / 1e6;
    state.counters["decode_MBps"] = mb / bare;
    state.counters["install_MBps"] = mb / pipeline;
    state.counters["ratio"] = bare / pipeline;  // install throughput / bare decoder throughput
    decode_engine = build_engine;
}
void engine_args(benchmark::internal::Benchmark* b) {
    for (int64_t e = 0; e < static_cast<int64_t>(std::size(engines)); ++e) {
        b->Args({e, 1});
#ifdef KT_BENCH_STANDIN_DOS
        b->Args({e, 0});
#endif
    }
}
BENCHMARK(BM_InstallAgainstBareDecode)
    ->ArgNames({"engine", "store_data"})
    ->Apply(engine_args)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

#ifndef KT_BENCH_STANDIN_DOS
// One frame per pass: flip_page waits for the next retrace of the 70 Hz
// 640x350 mode, as the installation screen does.
void BM_PacedLargeInstall(benchmark::State& state) {
    Fixture& f = fixture();
    const auto frame = std::chrono::nanoseconds(1000000000 / 70);
    for (auto _ : state) {
        auto epoch = Clock::now();
        uint32_t passes = 0;
        on_flip_page = [&] {
            ++passes;
            auto now = Clock::now() - epoch;
            std::this_thread::sleep_until(epoch + (now / frame + 1) * frame);
        };
        fresh_machine(f, true);
        auto keep = on_flip_page;
        standins_reset();
        on_flip_page = keep;
        install_size = 2;
        auto start = Clock::now();
        FatalError e{};
        if (run_install_caught(&e))
            state.SkipWithError("paced install failed");
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["passes"] = passes;
        state.counters["paced_s"] = seconds;
        state.counters["frames_only_s"] = passes / 70.0;
        on_flip_page = nullptr;
    }
}
BENCHMARK(BM_PacedLargeInstall)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
