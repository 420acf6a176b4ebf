// cmptool's own command line: --version names the project's version, and
// --help the commands.
#include <gtest/gtest.h>

#include "cmptool_run.h"

namespace tools_test {
namespace {

// An answered question ends with status 0 and a refused command line with 2; --version and --help
// together are refused, and so is an empty line.
TEST(CmptoolCommandLine, VersionHelpAndUsage) {
    struct Case {
        const char* args;
        int status;
        std::string told;
    } cases[] = {
        {"--version", 0, "cmptool " KT_VERSION "\nthe Kestrane CD maker's archive tool\n"},
        {"--help", 0, "  or:  cmptool verify [--archive NAME] CD FOLDER "},
        {"-h", 0, "  or:  cmptool uninstall [--dry-run] REPORT "},
        {"--version --help", 2, "cmptool: bad command line\nUsage: cmptool pack"},
        {"", 2, "Usage: cmptool pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        kit::CommandResult r = cmptool(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        // Only --version is compared whole, so one extra line would fail it; the other outputs are
        // searched for a fragment and may hold more around it.
        if (c.status == 0 && std::string(c.args) == "--version")
            EXPECT_EQ(r.out, c.told);
        else
            EXPECT_TRUE(has(r.out, c.told)) << r.out;
    }
}

}  // namespace
}  // namespace tools_test
