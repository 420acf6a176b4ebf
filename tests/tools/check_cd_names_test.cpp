// check-cd on the names a publisher gets wrong: a file near an archive's
// name, another build's archives, and names inside an archive that DOS of
// the day could not hold.
#include <gtest/gtest.h>

#include <functional>

#include "cmp_archive.h"
#include "cmptool_run.h"

namespace tools_test {
namespace {

// Runs cmptool check-cd on temporary CD folders whose file or entry names are wrong in some way,
// and checks the exit status and the report's wording. A case names the archives to start from,
// the change to make and the build to check against; one shared function builds the folder,
// applies the change, runs the tool and compares. The tests differ in their tables: strays near an
// archive's name, another build's CD, and names inside an archive.
struct NameCase {
    const char* what;
    const char* letters;  // the CD's archives
    const char* build;    // checked as
    // Runs on the filled folder, before the tool does.
    std::function<void(const CdFolder&)> change;
    int status;
    std::vector<std::string> told;         // each in the output; {cd} stands for the folder's path
    // The default lets a case leave it out. These texts are searched for as they stand, with no
    // {cd} replaced.
    std::vector<std::string> untold = {};  // none in it
};

// Uses EXPECT throughout, so one run shows each text that is wrong, with the tool's whole output.
void check(const NameCase& c) {
    SCOPED_TRACE(c.what);
    CdFolder cd(c.letters);
    c.change(cd);
    kit::CommandResult r = cmptool("check-cd " + q(cd.root()) + " " + c.build);
    EXPECT_EQ(r.status, c.status) << r.out;
    auto with_path = [&](std::string text) {
        // Replaces until no {cd} is left, which needs a folder path that does not itself contain
        // {cd}.
        for (size_t at; (at = text.find("{cd}")) != std::string::npos;)
            text.replace(at, 4, cd.root().string());
        return text;
    };
    for (const std::string& text : c.told)
        EXPECT_TRUE(has(r.out, with_path(text))) << "no \"" << with_path(text) << "\" in\n"
                                                 << r.out;
    for (const std::string& text : c.untold)
        EXPECT_FALSE(has(r.out, text)) << "\"" << text << "\" in\n"
                                       << r.out;
}

// This form of fs::rename throws when `from` is not there, so a mistyped name in a case fails the
// test instead of changing nothing.
void rename_in(const CdFolder& cd, const char* from, const char* to) { fs::rename(cd.root() / from, cd.root() / to); }

// The status depends on the archives, not on the strays: 1 when the rename leaves an archive
// missing, 0 when the stray lies beside a complete set.
TEST(CheckCdNames, StraysNearAnArchiveNameAreNamed) {
    const NameCase cases[] = {
        {"a slip in the archive's name", "EFSI", "intl", [](const CdFolder& cd) { rename_in(cd, "KESTR_S3.CMP", "KESTR-S3.CMP"); }, 1, {"KESTR_S3.CMP  MISSING (Spanish, Large); KESTR-S3.CMP is there, a name the installer never looks for"}},
        {"two strays for one missing archive", "G", "de", [](const CdFolder& cd) {
             // Differs from the archive's name in case and by an added ending. The report is
             // expected to list it second although it is made first.
             rename_in(cd, "KESTR_G2.CMP", "kestr_g2.cmp.bak");
             cd.put("KESTRG2.CMP", kit::text("x"));
         },
         1,
         {"KESTR_G2.CMP  MISSING (German, Normal); KESTRG2.CMP, kestr_g2.cmp.bak are there, names the installer never looks for"}},
        {"an old copy beside the archive", "D", "nl", [](const CdFolder& cd) { fs::copy_file(cd.root() / "KESTR_D1.CMP", cd.root() / "KESTR_D1.CMP.OLD"); }, 0, {"KESTR_D1.CMP  OK", "KESTR_D1.CMP.OLD  STRAY: near KESTR_D1.CMP, a name the installer never looks for", "complete for the Dutch build"}},
        {"the archive's base with another extension", "EFSI", "intl", [](const CdFolder& cd) { cd.put("KESTR_I2.ZIP", kit::text("x")); }, 0, {"KESTR_I2.ZIP  STRAY: near KESTR_I2.CMP"}},
        {"files far from every archive name", "G", "de", [](const CdFolder& cd) {
             // Neither name may appear in the report at all. KESTRANE.ICO begins like an archive,
             // so a shared start is not enough to count as near.
             cd.put("SETUP.TXT", kit::text("x"));
             cd.put("KESTRANE.ICO", kit::text("x"));
         },
         0,
         {"complete for the German build"},
         {"STRAY", "SETUP.TXT", "KESTRANE.ICO"}},
        {"another build's archive is no stray", "EFSI", "intl", [](const CdFolder& cd) { cd.put("KESTR_G1.CMP", kit::read_bytes(cd.root() / "KESTR_E1.CMP")); }, 0, {"complete for the international build"}, {"STRAY", "KESTR_G1.CMP"}},
    };
    for (const NameCase& c : cases)
        check(c);
}

// A CD that holds none of the build's archives but another build's says
// whose CD it is, in one line before the archives it lacks.
TEST(CheckCdNames, TheBuildWhoseCdItIsIsNamed) {
    // The counts come from three sizes per letter: EFSI gives 4 * 3 = 12 archives, and D without
    // its third leaves 2 of 3. The first case spans line breaks, which fixes the order too: whose
    // CD it is, then the missing archives. One archive of the build's own is present in the DG
    // case, so no such line may appear there.
    const NameCase cases[] = {
        {"the German CD as the international build's", "G", "intl", [](const CdFolder&) {}, 1, {"{cd}, a CD for the international build:\n  this is the German build's CD, not one for the international "
                                                                                                "build: it holds all 3 of that build's archives (cmptool check-cd {cd} de checks it)\n  KESTR_E1.CMP  MISSING",
                                                                                                "missing KESTR_E1.CMP, KESTR_E2.CMP"}},
        {"the international CD as the Dutch build's", "EFSI", "nl", [](const CdFolder&) {}, 1, {"this is the international build's CD, not one for the Dutch build: it holds all 12 of that build's "
                                                                                                "archives (cmptool check-cd {cd} intl checks it)"}},
        {"part of the Dutch CD as the German build's", "D", "de", [](const CdFolder& cd) { fs::remove(cd.root() / "KESTR_D3.CMP"); }, 1, {"this is the Dutch build's CD, not one for the German build: it holds 2 of that build's 3 archives"}},
        {"a CD with the build's own archives among others'", "DG", "de", [](const CdFolder&) {}, 0, {"complete for the German build"}, {"this is"}},
        {"a CD with no archive at all", "", "de", [](const CdFolder&) {}, 1, {"KESTR_G1.CMP  MISSING"}, {"this is"}},
    };
    for (const NameCase& c : cases)
        check(c);
}

// The installer makes whatever name an archive gives, upper case: one that
// is not 8.3 becomes a file DOS could not have held.
TEST(CheckCdNames, NamesInsideAnArchiveAreEight3) {
    // The rule holds for each part of a path: LEVELS2000 has ten characters, so
    // DATA\LEVELS2000\A.MAP fails although A.MAP is fine. README.TEXT has an extension of four,
    // and A.B.C has two dots.
    struct Case {
        const char* name;
        const char* made;  // what the installer would make; null for a name that passes
    } cases[] = {
        {"LongFileName.txt", "LONGFILENAME.TXT"},
        {"DATA\\LEVELS2000\\A.MAP", "DATA\\LEVELS2000\\A.MAP"},
        {"README.TEXT", "README.TEXT"},
        {"A.B.C", "A.B.C"},
        {"Save Game.sav", "SAVE GAME.SAV"},
        {"README.TXT", nullptr},
        {"DATA\\LEVEL01.MAP", nullptr},
        {"NOEXT", nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        // A std::string must not be built from null, so a passing name gets an empty one, which
        // the expected text then does not use.
        const std::string made = c.made ? c.made : "";
        // The case borrows name's characters and its lambda captures by reference. Both are good
        // because check finishes within this turn of the loop.
        check({name.c_str(), "G", "de",
               [&](const CdFolder& cd) {
                   // Replaces the folder's own KESTR_G1.CMP. The valid GAME.DAT beside the tested
                   // name is why a passing archive reports 2 files.
                   cd.put("KESTR_G1.CMP", cmp::build_archive({{"GAME.DAT", kit::text("g")}, {name, kit::text("x")}}, 6));
               },
               c.made ? 1 : 0,
               c.made ? std::vector<std::string>{"KESTR_G1.CMP  BROKEN: {cd}/KESTR_G1.CMP: entry \"" + name +
                                                 "\" is not an 8.3 DOS name: the installer would make " + made}
                      : std::vector<std::string>{"KESTR_G1.CMP  OK, 2 files"}});
    }
}

}  // namespace
}  // namespace tools_test
