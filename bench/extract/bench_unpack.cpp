// The install step's throughput on each decoder engine against that engine's
// bare decoding of the same stream into 32 KiB windows, and
// how long an interactive Large install takes when every pass of the file
// loop waits for one frame. The install runs on the shipped virtual PC's
// DOS services, its drives on host folders or on the in-memory file system
// of the tests, which leaves the extraction's own cost.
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
#include "mem_host_fs.h"
#include "platform_pc.h"
#include "spine/state.h"
#include "standins.h"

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

// A fresh machine: C: a hard disk holding only an empty KESTRANE, D: the CD
// with the archive; on host folders, or in memory.
void fresh_machine(Fixture& f, bool host_disk) {
    pc_kit::remove_pc();
    if (!host_disk) {
        auto mem = std::make_shared<kt_test::MemHostFs>();
        mem->put_folder("/bench/c/KESTRANE");
        mem->put_file("/bench/d/KESTR_E3.CMP", std::string(f.archive.begin(), f.archive.end()));
        pc_kit::install_pc({"/bench", nullptr, -1, mem});
        return;
    }
    fs::remove_all(f.root / "c");
    fs::create_directories(f.root / "c" / "KESTRANE");
    pc_kit::install_pc({f.root, nullptr, -1, nullptr});
}

// The bare decoder: the stream in 8192-byte reads from memory into one
// 32 KiB window, each full window only looked at.
struct Bare {
    const uint8_t* next;
    size_t left;
    uint64_t sum = 0;
};

uint32_t bare_input(void* context, const uint8_t** next) {
    Bare& b = *static_cast<Bare*>(context);
    uint32_t n = b.left < 8192 ? static_cast<uint32_t>(b.left) : 8192;
    *next = b.next;
    b.next += n;
    b.left -= n;
    return n;
}

uint8_t* bare_window(void* context, uint8_t* window, uint32_t length) {
    static_cast<Bare*>(context)->sum += window[length - 1];
    return window;
}

double bare_decode_seconds(const DecodeEngine* engine, const Bytes& archive) {
    static uint8_t window[32768];
    auto start = Clock::now();
    Bare bare{archive.data() + 12, archive.size() - 12};
    uint32_t last = 0;
    DecodeRun run{};
    if (decode_stream(&run, engine, window, sizeof window, bare_input, bare_window, &bare, &last) != DECODE_FINISHED)
        throw std::runtime_error("bench stream did not decode");
    benchmark::DoNotOptimize(bare.sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double install_seconds(Fixture& f, bool host_disk) {
    fresh_machine(f, host_disk);
    standins_reset();
    install_size = 2;
    auto start = Clock::now();
    FatalError e{};
    if (run_install_caught(&e))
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
// 1 ISA-L. Argument host_disk 1: the drives on host folders; 0: in memory,
// which leaves the extraction's own work (decode, CRC, filter, the file
// loop, the DOS services) against the bare decoder.
void BM_InstallAgainstBareDecode(benchmark::State& state) {
    const DecodeEngine* engine = engines[state.range(0)];
    bool host_disk = state.range(1) != 0;
    Fixture& f = fixture();
    state.SetLabel(engine->name);
    const DecodeEngine* build_engine = decode_engine;
    decode_engine = engine;
    double bare = 0, pipeline = 0;
    for (auto _ : state) {
        double b = bare_decode_seconds(engine, f.archive);
        double p = install_seconds(f, host_disk);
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
        b->Args({e, 0});
    }
}
BENCHMARK(BM_InstallAgainstBareDecode)
    ->ArgNames({"engine", "host_disk"})
    ->Apply(engine_args)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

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

}  // namespace

BENCHMARK_MAIN();
