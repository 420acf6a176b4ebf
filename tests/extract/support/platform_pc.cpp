#include "platform_pc.h"

#include <memory>

#include "platform/machine.h"

namespace pc_kit {
namespace {

// Time moves only when the program waits; nothing is ever typed.
class StillBackend final : public kt::Backend {
public:
    bool virtual_clock() const override { return true; }
    uint64_t now() const override { return clock_; }
    void wait_until(kt::MachineInput&, uint64_t deadline) override {
        if (deadline > clock_) clock_ = deadline;
    }
    void poll(kt::MachineInput&) override {}
    void retrace(kt::MachineInput&) override {}
    void shutdown(kt::MachineInput&, int) override {}

private:
    uint64_t clock_ = 0;
};

}  // namespace

void install_pc(const PcSetup& setup) {
    std::filesystem::create_directories(setup.root / "c");
    std::filesystem::create_directories(setup.root / "d");
    kt::MachineConfig config;
    config.drives = kt::DosDrives(setup.fs);
    config.drives.map(2, (setup.root / "c").string(), false);
    config.drives.map(3, (setup.root / "d").string(), true);
    config.drives.select(3);
    config.program_path = "D:\\INSTALL.EXE";
    config.before_dos_call = setup.before_dos_call;
    config.write_limits[2] = setup.c_limit;
    config.exit_process = [](int code) { throw code; };
    kt::install_machine(std::make_unique<kt::Machine>(std::move(config), std::make_unique<StillBackend>()));
}

void remove_pc() { kt::install_machine(nullptr); }

std::string pc_current() { return kt::machine().current_dos_directory(); }

}  // namespace pc_kit
