#include "cmptool_run.h"

#include <cstdlib>

#include "cmp_archive.h"

namespace tools_test {

kit::CommandResult cmptool(const std::string& args) {
    return kit::run_command("timeout 60 " + std::string(CMPTOOL_PATH) + " " + args);
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

CdFolder::CdFolder(const std::string& letters) {
    for (char letter : letters)
        for (char size : {'1', '2', '3'}) {
            kit::Bytes game = kit::pattern(3000, static_cast<uint32_t>(letter * 4 + size));
            put(std::string("KESTR_") + letter + size + ".CMP", cmp::build_archive({{"GAME.DAT", game}}, 6));
        }
    put("AUTORUN.EXE", kit::text("MZ autorun stand-in"));
    put("AUTORUN.INF", kit::text("[autorun]\r\nopen=AUTORUN.EXE\r\n"));
    put("INSTALL.EXE", kit::text("MZ installer stand-in"));
    put("README.TXT", kit::text("Read me.\r\n"));
    put("UPDATES.TXT", kit::text("Updates.\r\n"));
}

void CdFolder::put(const std::string& name, const kit::Bytes& bytes) const { kit::write_bytes(root() / name, bytes); }

bool make_image(const fs::path& folder, const fs::path& image) {
    return kit::run_command("xorriso -as mkisofs -iso-level 1 -J -V KESTRANE -o " + q(image) + " " + q(folder)).status ==
           0;
}

const Installer installers[3] = {
    {"intl", INSTALL_INTL, 'E', "English"},
    {"de", INSTALL_DE, 'G', "German"},
    {"nl", INSTALL_NL, 'D', "Dutch"},
};

kit::CommandResult install(const char* program, const fs::path& cd, const fs::path& disk, char size,
                           const fs::path& report) {
    // The same script for every build, whichever screens it shows.
    const std::string script = std::string("on 0 { key Enter }; on 1 { key Esc; type \\GAMES\\KEST; key Enter }; ") +
                               "on 2 { key " + size + "; key Enter }; on 4 { key Enter }";
    return kit::run_command("KT_COUNTRY=1 KT_MOUSE=none timeout 60 '" + std::string(program) +
                            "' --headless --drive C=" + q(disk) + " --cd " + q(cd) + " --report " + q(report) +
                            " --script '" + script + "'");
}

}  // namespace tools_test
