// verify and uninstall on games the real installer builds installed from the
// demo CD into C:\GAMES\KEST, then changed as a player changes them: a game
// file edited, one deleted, a saved game added, the settings rewritten.
#include <gtest/gtest.h>

#include <set>

#include "cmptool_run.h"

namespace tools_test {
namespace {

// Names only, without contents, in a set, so that a whole disk can be compared with a list in one
// step.
std::set<std::string> files_of(const fs::path& disk) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : kit::tree(disk))
        names.insert(name);
    return names;
}

std::set<std::string> folders_of(const fs::path& disk) {
    std::vector<std::string> d = kit::dirs(disk);
    return {d.begin(), d.end()};
}

TEST(InstalledGame, VerifyNamesWhatChangedAndUninstallKeepsIt) {
    // Each build gets a temporary folder of its own, so nothing kept from one round can be met in
    // the next.
    for (const Installer& b : installers) {
        SCOPED_TRACE(b.build);
        kit::TempDir tmp("kt-tools-game");
        // The report lies beside the disk's folder, not in it, so it does not turn up in
        // files_of(disk).
        const fs::path disk = tmp.path / "c", report = tmp.path / "report.txt", games = disk / "GAMES",
                       game = games / "KEST";
        // Written before the install, this file is in no way the game's and has to outlast both
        // uninstalls.
        kit::write_bytes(disk / "OTHER.TXT", kit::text("not the game's"));
        kit::CommandResult run = install(b.program, DEMO_CD, disk, '3', report);
        ASSERT_EQ(run.status, 0) << run.out;
        // The size key '3' is also the digit in the archive's name: with the letter E it is
        // KESTR_E3.CMP, the Large install.
        const std::string archive = std::string("KESTR_") + b.letter + "3.CMP";

        kit::CommandResult v = cmptool("verify " + q(DEMO_CD) + " " + q(game));
        EXPECT_EQ(v.status, 0) << v.out;
        EXPECT_TRUE(has(v.out, game.string() + ", as the Large " + b.language + " install (D:\\" + archive +
                                   ") installs it:\n" + game.string() + ": all "))
            << v.out;

        kit::Bytes readme = kit::read_bytes(game / "README.TXT");
        readme[0] ^= 0x20;  // the same size, another CRC
        kit::write_bytes(game / "README.TXT", readme);
        fs::remove(game / "DATA" / "LEVEL01.MAP");
        kit::write_bytes(game / "SAVES" / "GAME1.SAV", kit::text("saved"));
        // The settings grow by one byte. verify is expected to say nothing of them, yet uninstall
        // must keep them as changed since the install.
        kit::Bytes settings = kit::read_bytes(game / "INSTALL.DAT");
        settings.push_back('\n');
        kit::write_bytes(game / "INSTALL.DAT", settings);

        v = cmptool("verify " + q(DEMO_CD) + " " + q(game));
        EXPECT_EQ(v.status, 1) << v.out;
        // The plain literals are wrapped in std::string because a braced list in a range for needs
        // elements of one type.
        for (const std::string& told : {std::string("  CHANGED  README.TXT: CRC "), std::string("  MISSING  DATA\\LEVEL01.MAP\n"),
                                        "cmptool: " + game.string() + ": 1 missing, 1 changed of the "})
            EXPECT_TRUE(has(v.out, told)) << "no \"" << told << "\" in\n"
                                          << v.out;
        // The added saved game and the rewritten settings are no damage to report, and CLICK.VOC,
        // left untouched, stands for the files that are not listed when all is well with them.
        for (const char* untold : {"GAME1.SAV", "INSTALL.DAT", "CLICK.VOC"})
            EXPECT_FALSE(has(v.out, untold)) << v.out;

        const std::set<std::string> before = files_of(disk);
        kit::CommandResult dry = cmptool("uninstall --dry-run " + q(report));
        EXPECT_EQ(dry.status, 0) << dry.out;
        EXPECT_TRUE(has(dry.out, "would remove " + (game / "SOUND" / "CLICK.VOC").string() + "\n")) << dry.out;
        // The dry run has to work out what would be left: GAMES still holds KEST, because KEST
        // would keep the changed files and the saved game.
        EXPECT_TRUE(has(dry.out, "would keep   " + games.string() + "/: not empty: it holds KEST\n")) << dry.out;
        EXPECT_EQ(files_of(disk), before);

        kit::CommandResult u = cmptool("uninstall " + q(report));
        EXPECT_EQ(u.status, 0) << u.out;
        // DATA goes although the player deleted a file from it; that file, LEVEL01.MAP, is the one
        // counted as gone already.
        for (const std::string& told :
             {"removed " + (game / "SOUND" / "CLICK.VOC").string() + "\n", "removed " + (game / "DATA").string() + "/\n",
              "kept    " + (game / "README.TXT").string() + ": changed since the install: its CRC is ",
              "kept    " + (game / "INSTALL.DAT").string() + ": changed since the install: ",
              "kept    " + (game / "SAVES").string() + "/: not empty: it holds GAME1.SAV\n",
              "kept    " + games.string() + "/: not empty: it holds KEST\n", std::string("; 1 was gone already\n")})
            EXPECT_TRUE(has(u.out, told)) << "no \"" << told << "\" in\n"
                                          << u.out;
        EXPECT_EQ(files_of(disk), (std::set<std::string>{"OTHER.TXT", "GAMES/KEST/INSTALL.DAT", "GAMES/KEST/README.TXT",
                                                         "GAMES/KEST/SAVES/GAME1.SAV"}));
        // SAVES stays for the saved game, and KEST and GAMES stay because they lead to it; the
        // emptied DATA and SOUND are gone.
        EXPECT_EQ(folders_of(disk), (std::set<std::string>{"GAMES", "GAMES/KEST", "GAMES/KEST/SAVES"}));

        // Once the player has taken away what was kept, the folders go too,
        // GAMES with them; what was there before the install stays.
        for (const char* kept : {"INSTALL.DAT", "README.TXT", "SAVES/GAME1.SAV"})
            fs::remove(game / kept);
        // The same report serves a second time: the files it lists are all gone by now, which is
        // no error, and only folders are left to remove.
        u = cmptool("uninstall " + q(report));
        EXPECT_EQ(u.status, 0) << u.out;
        // The three folders are SAVES, KEST and GAMES. GAMES is the last one named before the
        // totals, as a folder can go only once those inside it have gone.
        EXPECT_TRUE(has(u.out, "removed " + games.string() + "/\nremoved 0 files and 3 folders; kept nothing")) << u.out;
        EXPECT_EQ(files_of(disk), std::set<std::string>{"OTHER.TXT"});
        EXPECT_TRUE(folders_of(disk).empty());
    }
}

// Which size was installed is found from the files; --archive names one.
TEST(InstalledGame, VerifyFindsTheSizeInstalled) {
    kit::TempDir tmp("kt-tools-game");
    const fs::path disk = tmp.path / "c", game = disk / "GAMES" / "KEST";
    // The first test's disk comes about by writing OTHER.TXT; here nothing is written before the
    // install, so the folder is made outright.
    fs::create_directories(disk);
    kit::CommandResult run = install(INSTALL_INTL, DEMO_CD, disk, '1', tmp.path / "report.txt");
    ASSERT_EQ(run.status, 0) << run.out;
    // The same checks are run on the CD as a folder and, where the build can make images, on an
    // image made from that folder.
    std::vector<fs::path> cds = {DEMO_CD};
#ifdef KT_TEST_CD_IMAGES
    ASSERT_TRUE(make_image(DEMO_CD, tmp.path / "demo.iso"));
    cds.push_back(tmp.path / "demo.iso");
#endif
    for (const fs::path& cd : cds) {
        SCOPED_TRACE(cd);
        kit::CommandResult v = cmptool("verify " + q(cd) + " " + q(game));
        EXPECT_EQ(v.status, 0) << v.out;
        EXPECT_TRUE(has(v.out, "as the Minimum English install (D:\\KESTR_E1.CMP)")) << v.out;
        // The name is given in lower case and told in upper case, so case does not matter. Held
        // against the Large archive, the Minimum install lacks the movie, which gives status 1;
        // KESTR.EXE goes unmentioned, being neither missing nor changed by that measure.
        v = cmptool("verify --archive kestr_e3.cmp " + q(cd) + " " + q(game));
        EXPECT_EQ(v.status, 1) << v.out;
        EXPECT_TRUE(has(v.out, "as the Large English install (D:\\KESTR_E3.CMP)")) << v.out;
        EXPECT_TRUE(has(v.out, "  MISSING  MOVIES\\INTRO.ANM\n")) << v.out;
        EXPECT_FALSE(has(v.out, "KESTR.EXE")) << v.out;
    }
    // Status 1 is for a well-formed command that cannot be carried out, 2 for a malformed one. In
    // the last row --archive takes the CD's path as its NAME, which leaves one argument where CD
    // and FOLDER are both needed.
    struct Case {
        std::string args;
        int status;
        std::string told;
    } cases[] = {
        {"verify --archive KESTR_X1.CMP " + q(DEMO_CD) + " " + q(game), 1, std::string(DEMO_CD) + ": holds no KESTR_X1.CMP"},
        {"verify " + q(tmp.path / "none") + " " + q(game), 1, (tmp.path / "none").string() + ": not a folder"},
        {"verify " + q(game) + " " + q(game), 1, game.string() + ": holds no archive the installer looks for"},
        {"verify " + q(DEMO_CD) + " " + q(tmp.path / "none"), 1, (tmp.path / "none").string() + ": not a folder"},
        {"verify " + q(DEMO_CD), 2, "cmptool: bad command line"},
        {"verify --archive " + q(DEMO_CD) + " " + q(game), 2, "cmptool: bad command line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        kit::CommandResult r = cmptool(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(has(r.out, c.told)) << r.out;
    }
}

}  // namespace
}  // namespace tools_test
