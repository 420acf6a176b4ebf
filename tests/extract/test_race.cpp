// The install against a host that swaps folders for links while it runs:
// after every DOS call, and after every host file-system call inside one,
// each folder of the install is moved aside (still on C:) and a link to a
// folder outside the drive put in its place. Whatever the install then
// makes of it (an error or a finished install), nothing may appear
// outside, which a check-then-open by name would allow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmp_archive.h"
#include "extract/unpack_state.h"
#include "platform/host/host_fs.h"
#include "platform/machine/machine.h"
#include "platform_pc.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

cmp::Bytes bytes(size_t n, uint8_t seed) {
    cmp::Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// Forwards to the host's file system; the hook runs before every call.
class HookedFs final : public kt::HostFs {
public:
    std::function<void()> hook;
    kt::HostError open_root(const std::string& p, kt::HostHandle& f, std::string& c) override {
        return fs_->open_root(p, f, c);
    }
    bool canonical(const std::string& p, std::string& out) override { return fs_->canonical(p, out); }
    kt::HostError open_folder(kt::HostHandle d, const std::string& n, kt::HostHandle& f) override {
        return call(), fs_->open_folder(d, n, f);
    }
    kt::HostError stat(kt::HostHandle d, const std::string& n, kt::HostEntry& e) override {
        return call(), fs_->stat(d, n, e);
    }
    kt::HostError stat(kt::HostHandle h, kt::HostEntry& e) override { return call(), fs_->stat(h, e); }
    const std::vector<std::string>* names(kt::HostHandle f) override { return call(), fs_->names(f); }
    void take_changes() override { fs_->take_changes(); }
    bool known_as_closed(kt::HostHandle d, const std::string& n) override { return fs_->known_as_closed(d, n); }
    kt::HostError open_file(kt::HostHandle d, const std::string& n, kt::HostAccess a, kt::HostHandle& f) override {
        return call(), fs_->open_file(d, n, a, f);
    }
    kt::HostError create_file(kt::HostHandle d, const std::string& n, bool ro, kt::HostHandle& f) override {
        return call(), fs_->create_file(d, n, ro, f);
    }
    kt::HostError read(kt::HostHandle f, void* b, size_t c, size_t& d) override {
        return call(), fs_->read(f, b, c, d);
    }
    kt::HostError write(kt::HostHandle f, const void* b, size_t c, size_t& d) override {
        return call(), fs_->write(f, b, c, d);
    }
    kt::HostError seek(kt::HostHandle f, int64_t o, int w, uint64_t& p) override {
        return call(), fs_->seek(f, o, w, p);
    }
    kt::HostError truncate_here(kt::HostHandle f) override { return call(), fs_->truncate_here(f); }
    kt::HostError close(kt::HostHandle h) override { return fs_->close(h); }
    kt::HostError remove(kt::HostHandle d, const std::string& n) override { return call(), fs_->remove(d, n); }
    kt::HostError make_folder(kt::HostHandle d, const std::string& n) override {
        return call(), fs_->make_folder(d, n);
    }
    kt::HostError rename(kt::HostHandle a, const std::string& x, kt::HostHandle b, const std::string& y) override {
        return call(), fs_->rename(a, x, b, y);
    }
    bool disk_space(const std::string& f, kt::HostDiskSpace& out) override { return fs_->disk_space(f, out); }
    kt::HostTime local_time(int64_t t) override { return fs_->local_time(t); }

private:
    void call() {
        if (hook) hook();
    }
    std::shared_ptr<kt::HostFs> fs_ = kt::make_host_fs();
};

class Race : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kt-race-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override {
        pc_kit::remove_pc();
        fs::remove_all(root);
    }

    // One install; the swap happens at call number `at` of the chosen kind
    // (0: never). Returns how many calls of that kind the install made.
    int install(bool host_calls, int at) {
        pc_kit::remove_pc();
        fs::remove_all(root);
        fs::create_directories(root / "outside");
        fs::create_directories(root / "c" / "KESTRANE");
        fs::create_directories(root / "d");
        std::vector<cmp::Entry> game = {{"README.TXT", bytes(300, 1)},
                                        {"DATA\\BIG.BIN", bytes(100000, 2)},
                                        {"DATA\\MAPS\\ONE.MAP", bytes(5000, 3)},
                                        {"SOUND\\A.VOC", bytes(40000, 4)},
                                        {"INSTALL.DAT", bytes(20, 'a')}};
        cmp::Bytes archive = cmp::build_archive(game, 6);
        FILE* f = std::fopen((root / "d" / "KESTR_E1.CMP").c_str(), "wb");
        std::fwrite(archive.data(), 1, archive.size(), f);
        std::fclose(f);

        int count = 0;
        auto step = [this, &count, at] {
            if (++count == at) swap_folders();
        };
        auto hooked = std::make_shared<HookedFs>();
        pc_kit::PcSetup setup{root, nullptr, -1, nullptr};
        if (host_calls)
            setup.fs = hooked;
        else
            setup.before_dos_call = step;
        pc_kit::install_pc(setup);
        hooked->hook = step;
        standins_reset();
        FatalError e{};
        run_install_caught(&e);
        hooked->hook = nullptr;
        return count;
    }

    // Every folder below C:\KESTRANE, and KESTRANE itself, deepest first:
    // moved aside on C: and replaced by a link leading outside.
    void swap_folders() {
        std::vector<fs::path> folders;
        for (const auto& e : fs::recursive_directory_iterator(root / "c" / "KESTRANE"))
            if (e.is_directory() && !e.is_symlink()) folders.push_back(e.path());
        folders.push_back(root / "c" / "KESTRANE");
        std::sort(folders.begin(), folders.end(), std::greater<>());
        int n = 0;
        for (const fs::path& folder : folders) {
            fs::rename(folder, root / "c" / ("stash" + std::to_string(n++)));
            fs::create_directory_symlink(root / "outside", folder);
        }
    }

    fs::path root;
};

TEST_F(Race, FoldersSwappedForLinksBetweenCallsLeadNowhere) {
    for (bool host_calls : {false, true}) {
        int calls = install(host_calls, 0);
        ASSERT_GT(calls, 10);
        ASSERT_TRUE(fs::exists(root / "c/KESTRANE/DATA/MAPS/ONE.MAP"));
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE((host_calls ? "host call " : "DOS call ") + std::to_string(at));
            install(host_calls, at);
            EXPECT_TRUE(fs::is_empty(root / "outside"));
            for (const auto& e : fs::directory_iterator(root / "d"))
                EXPECT_EQ(e.path().filename(), "KESTR_E1.CMP");
            if (HasFailure()) return;
        }
    }
}

}  // namespace
