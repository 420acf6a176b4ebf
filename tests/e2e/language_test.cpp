// The international build's start-up language from the DOS country and
// version, and the language changes on the drive screen.
#include <gtest/gtest.h>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;

const std::string install = KT_INSTALL_INTL;

// How the drive screen's help text begins in each language (UTF-8, as the
// console shows it).
const char* const help_start[] = {
    "Select one of the drives from the list below",
    "Dans la liste ci-dessous, sélectionnez le lecteur",
    nullptr,
    "Elige una de las unidades de la lista siguiente",
    "Seleziona una unità tra quelle elencate",
};

// Indices into help_start. No name has the value 2, because that slot is null.
enum { EN = 0,
       FR = 1,
       ES = 3,
       IT = 4 };

// Matches the start of the line only, since the table holds just the beginnings of the texts. The
// null slot must be skipped before rfind sees it. A line that fits no entry, such as the first one
// of the directory screen, gives -1.
int language_of(const std::string& line) {
    for (int n = 0; n < 5; ++n) {
        if (help_start[n] && line.rfind(help_start[n], 0) == 0) return n;
    }
    return -1;
}

// One entry for each screen heading that a line follows, repeats included, so a language change
// that shows the drive screen again adds an entry.
std::vector<int> languages_shown(const std::string& out) {
    std::vector<int> shown;
    for (const std::string& line : e2e::first_lines_after_screens(out)) shown.push_back(language_of(line));
    return shown;
}

TEST(Language, StartUpLanguageFollowsTheDosCountry) {
    struct Case {
        const char* country;
        const char* dos_version;
        int language;
    } cases[] = {
        {"33", "6.22", FR},
        {"41", "6.22", FR},
        {"34", "6.22", ES},
        {"39", "6.22", IT},
        {"32", "6.22", EN},
        {"31", "6.22", EN},
        {"49", "6.22", EN},
        {"1", "6.22", EN},
        // Before 3.30 DOS has no country call to ask.
        {"33", "3.20", EN},
        {"33", "3.30", FR},
        {"39", "4.00", IT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("country ") + c.country + ", DOS " + c.dos_version);
        // A new machine for each case keeps one case's country and DOS version from reaching the
        // next.
        Machine machine;
        machine.set_env("KT_COUNTRY", c.country);
        machine.set_env("KT_DOS_VERSION", c.dos_version);
        // Esc leaves from the first screen with exit code 0, so the output holds exactly one
        // heading and the start-up language is the only entry.
        RunResult r = machine.run(install, {"key Esc"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(languages_shown(r.out), std::vector<int>{c.language}) << r.out;
    }
}

// The order is EN, FR, ES, IT and round again, or 0, 1, 3, 4 as numbers. Five presses give six
// screens, enough to pass the wrap from either end and take one step beyond a full round.
TEST(Language, ArrowKeysCycleThroughTheFourLanguagesSkippingGerman) {
    struct Case {
        const char* country;
        const char* key;
        std::vector<int> shown;
    } cases[] = {
        {"1", "key Right", {EN, FR, ES, IT, EN, FR}},
        {"1", "key Left", {EN, IT, ES, FR, EN, IT}},
        {"33", "key Right", {FR, ES, IT, EN, FR, ES}},
        {"34", "key Left", {ES, FR, EN, IT, ES, FR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("country ") + c.country + ", " + c.key);
        Machine machine;
        machine.set_env("KT_COUNTRY", c.country);
        // The first screen appears without a key, so six expected screens need five presses; Esc
        // then ends the run.
        std::vector<std::string> script(c.shown.size() - 1, c.key);
        script.push_back("key Esc");
        RunResult r = machine.run(install, script);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(languages_shown(r.out), c.shown) << r.out;
    }
}

// Each click hits the middle of a flag: 504 + 32 = 536 and 216 + 32 = 248 across, 200 + 16 = 216
// down. The last expected entry is -1 because Enter leads to the directory screen, whose first
// line is not in help_start.
TEST(Language, FlagButtonsChooseTheirLanguageAndTheLabelsFollow) {
    Machine machine;
    machine.set_env("KT_COUNTRY", "1");
    // Flags at x 72, 216, 360, 504 (64 by 32) on y 200: Italian, then French.
    RunResult r = machine.run(install, {"click 536 216", "click 248 216", "key Enter", "click 128 330"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(languages_shown(r.out), (std::vector<int>{EN, IT, FR, -1})) << r.out;
    // The directory screen in French, with its buttons' French labels.
    size_t directory = r.out.find("== Screen 1");
    ASSERT_NE(directory, std::string::npos);
    // The search starts at the directory heading because the French drive screen has the same two
    // button labels and would otherwise satisfy the check below.
    EXPECT_NE(r.out.find("Tapez le nom du répertoire choisi sur C:", directory), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Continuer] [Quitter]", directory), std::string::npos) << r.out;
}

// Right shows screen 0 again in French, the two Enters lead to screens 1 and 2, and the click goes
// back to 0. Only the last language is compared, as the screens between give -1 or repeat the
// choice.
TEST(Language, ChosenLanguageStaysWhenDrivesLeadsBackToTheDriveScreen) {
    Machine machine;
    machine.add_disk('E');
    RunResult r = machine.run(install, {"key Right", "key Enter", "key Enter", "click 320 330", "key Esc"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(e2e::screens_shown(r.out), (std::vector<std::string>{"0", "0", "1", "2", "0"})) << r.out;
    EXPECT_EQ(languages_shown(r.out).back(), FR) << r.out;
    // rfind finds the last drive screen, the one returned to, so the labels of the earlier French
    // one cannot pass for it.
    EXPECT_NE(r.out.find("[Continuer] [Quitter]", r.out.rfind("== Screen 0")), std::string::npos) << r.out;
}

// Country 39 starts the run in Italian, while the CD holds only the English archive. Exit code 10
// with KESTR_I1.CMP in the message shows that the language chose the file name and that the run
// did not fall back to KESTR_E1.CMP.
TEST(Language, ChosenLanguagePicksTheArchiveAndItsFatalErrorText) {
    Machine machine;
    machine.set_env("KT_COUNTRY", "39");
    e2e::write_archive(machine.disk('D') / "KESTR_E1.CMP", {{"X.DAT", "x"}});
    RunResult r = machine.run(install, {"key Enter", "key Enter", "key Enter", "key Enter"});
    EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
    EXPECT_NE(r.out.find("Si è verificato il seguente errore\n\nErrore di file in lettura di file \"D:\\KESTR_I1.CMP\"."),
              std::string::npos)
        << r.out;
}

}  // namespace
