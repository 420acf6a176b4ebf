/*
 * Sets up a virtual PC over a scratch folder. install_pc makes the folders c and d under the given
 * root, maps them as drives C: and D:, and installs a machine that runs on StillBackend's clock.
 * limit_c and pc_current act on that installed machine, so call them between install_pc and
 * remove_pc.
 */
#include "platform_pc.h"

#include <memory>

#include "platform/machine/machine.h"

namespace pc_kit {
namespace {

// Time moves only when the program waits; nothing is ever typed.
class StillBackend final : public kt::Backend {
public:
    bool virtual_clock() const override { return true; }
    uint64_t now() const override { return clock_; }
    void wait_until(kt::MachineInput&, uint64_t deadline) override {
        // A past deadline changes nothing, so time never runs back: at 50, waiting for 80 gives
        // 80, and then 60 leaves 80.
        if (deadline > clock_) clock_ = deadline;
    }
    void poll(kt::MachineInput&) override {}
    void retrace(kt::MachineInput&) override {}
    void shutdown(kt::MachineInput&, int) override {}

private:
    uint64_t clock_ = 0;
};

// The drives' folders, made through the seam, so on whichever file system.
void make_folders(kt::HostFs& fs, const std::filesystem::path& root) {
    kt::HostHandle folder = kt::NO_HOST_HANDLE;
    std::string canonical;
    if (fs.open_root(root.generic_string(), folder, canonical) != kt::HostError::None) return;
    fs.make_folder(folder, "c");
    fs.make_folder(folder, "d");
    fs.close(folder);
}

}  // namespace

void install_pc(const PcSetup& setup) {
    std::shared_ptr<kt::HostFs> fs = setup.fs ? setup.fs : kt::make_host_fs();
    make_folders(*fs, setup.root);
    kt::MachineConfig config;
    config.drives = kt::DosDrives(fs);
    // Drives count from A: as 0, so 2 is C: and 3 is D:.
    config.drives.map(2, (setup.root / "c").generic_string(), false);
    config.drives.map(3, (setup.root / "d").generic_string(), true);
    config.drives.select(3);
    config.program_path = "D:\\INSTALL.EXE";
    config.before_dos_call = setup.before_dos_call;
    config.write_limits[2] = setup.c_limit;
    // The exit code leaves as a thrown int, so the caller must catch an int to learn it.
    config.exit_process = [](int code) { throw code; };
    kt::install_machine(std::make_unique<kt::Machine>(std::move(config), std::make_unique<StillBackend>()));
}

void remove_pc() { kt::install_machine(nullptr); }

void limit_c(uint64_t bytes) { kt::machine().files().set_write_limit(2, bytes); }

std::string pc_current() { return kt::machine().current_dos_directory(); }

}  // namespace pc_kit
