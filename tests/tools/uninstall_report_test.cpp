// uninstall on hand-made reports: what it keeps and why, links never
// followed, and a report it cannot use refused before anything is removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>

#include "cmptool_run.h"

namespace tools_test {
namespace {

// zip's CRC-32 of "data", as the report gives it.
const char data_crc[] = "ADF3F363";

// A scratch folder with two parts: c plays drive C:, and outside holds what links on C: point to.
// `tmp` is made before the constructor's body runs, which builds both parts inside it.
struct Disk {
    kit::TempDir tmp{"kt-tools-uninstall"};
    fs::path c() const { return tmp.path / "c"; }
    fs::path outside() const { return tmp.path / "outside"; }
    Disk() {
        fs::create_directories(c());
        // This file has the same name and contents as the one the reports list. Its size and CRC
        // would therefore match through a link, and only refusing to follow the link keeps it from
        // being removed.
        kit::write_bytes(outside() / "A.TXT", kit::text("data"));
    }
    // The report of a run that made `lines` on C:.
    fs::path report(const std::string& lines) const {
        // The report is put beside c, so it is not among the files on C:; a second call writes
        // over the first one's report.
        fs::path r = tmp.path / "report.txt";
        // The drive= line ties C: to its host folder, so that C:\A.TXT in `lines` is looked for as
        // A.TXT in c().
        kit::write_bytes(r, kit::text("exit=0\ncwd=C:\\\n" + lines + "drive=C: " + c().string() + "\n"));
        return r;
    }
};

TEST(UninstallReport, KeepsWhatIsNoLongerAsInstalled) {
    // The 4 after a created name is the size of "data". "Data" is just as long, so the file
    // changed in place can be told by its CRC alone. In the last case the folder and the file in
    // it are counted separately, hence 2 gone.
    struct Case {
        const char* what;
        std::function<void(const Disk&)> make;
        std::string lines;              // the report's, before its drive= line
        std::vector<std::string> told;  // {c} stands for C:'s folder
        std::set<std::string> left;     // what is then left but folders
    } cases[] = {
        {"a created file as it was", [](const Disk& d) { kit::write_bytes(d.c() / "A.TXT", kit::text("data")); }, "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n", {"removed {c}/A.TXT\nremoved 1 file and 0 folders; kept nothing\n"}, {"outside/A.TXT"}},
        {"a link in a created folder's place",
         [](const Disk& d) { fs::create_directory_symlink(d.outside(), d.c() / "G"); },
         "created=C:\\G\\\ncreated=C:\\G\\A.TXT 4\ncrc=C:\\G\\A.TXT " + std::string(data_crc) + "\n",
         {"kept    {c}/G/A.TXT: it, or a folder on its way, is a symbolic link now, and none is ever followed",
          "kept    {c}/G/: it, or a folder on its way, is a symbolic link now"},
         {"c/G", "outside/A.TXT"}},
        {"a link in a created file's place",
         [](const Disk& d) { fs::create_symlink(d.outside() / "A.TXT", d.c() / "A.TXT"); },
         "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n",
         {"kept    {c}/A.TXT: it, or a folder on its way, is a symbolic link now"},
         {"c/A.TXT", "outside/A.TXT"}},
        {"a file the install overwrote", [](const Disk& d) { kit::write_bytes(d.c() / "A.TXT", kit::text("data")); }, "overwritten=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n", {"kept    {c}/A.TXT: it was there before the install, which overwrote it\n"}, {"c/A.TXT", "outside/A.TXT"}},
        {"a file the report gives no CRC for",
         [](const Disk& d) { kit::write_bytes(d.c() / "A.TXT", kit::text("data")); },
         "created=C:\\A.TXT 4\n",
         {"kept    {c}/A.TXT: the report gives no CRC for it"},
         {"c/A.TXT", "outside/A.TXT"}},
        {"a file changed in place", [](const Disk& d) { kit::write_bytes(d.c() / "A.TXT", kit::text("Data")); }, "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n", {"kept    {c}/A.TXT: changed since the install: its CRC is "}, {"c/A.TXT", "outside/A.TXT"}},
        {"a folder in a file's place", [](const Disk& d) { fs::create_directory(d.c() / "A.TXT"); }, "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n", {"kept    {c}/A.TXT: a folder now, where the install made a file"}, {"outside/A.TXT"}},
        {"a FIFO in a file's place", [](const Disk& d) { ASSERT_EQ(mkfifo((d.c() / "A.TXT").c_str(), 0644), 0); }, "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n", {"kept    {c}/A.TXT: a FIFO now, where the install made a file"}, {"c/A.TXT", "outside/A.TXT"}},
        {"a file in a created folder's place", [](const Disk& d) { kit::write_bytes(d.c() / "G", kit::text("x")); }, "created=C:\\G\\\n", {"kept    {c}/G/: a file now, where the install made a folder"}, {"c/G", "outside/A.TXT"}},
        {"names in another case, as DOS finds them",
         [](const Disk& d) { kit::write_bytes(d.c() / "games" / "a.txt", kit::text("data")); },
         "created=C:\\GAMES\\\ncreated=C:\\GAMES\\A.TXT 4\ncrc=C:\\GAMES\\A.TXT " + std::string(data_crc) + "\n",
         {"removed {c}/games/a.txt\nremoved {c}/games/\n"},
         {"outside/A.TXT"}},
        {"what is gone already", [](const Disk&) {}, "created=C:\\GONE\\\ncreated=C:\\GONE\\A.TXT 4\ncrc=C:\\GONE\\A.TXT " + std::string(data_crc) + "\n", {"removed 0 files and 0 folders; kept nothing; 2 were gone already\n"}, {"outside/A.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new disk for each case: what one case leaves, such as a link or a FIFO, would be in
        // the way of the next.
        Disk d;
        c.make(d);
        kit::CommandResult u = cmptool("uninstall " + q(d.report(c.lines)));
        // Keeping something is not a failure: the status is 0 whether the entry was removed, kept
        // or gone already.
        EXPECT_EQ(u.status, 0) << u.out;
        // Taken by copy, since {c} is replaced in it by a folder known only now that the disk
        // exists.
        for (std::string told : c.told) {
            // The search starts again from the front after each replacement, so it ends only
            // because the path put in holds no {c} itself.
            for (size_t at; (at = told.find("{c}")) != std::string::npos;)
                told.replace(at, 3, d.c().string());
            EXPECT_TRUE(has(u.out, told)) << "no \"" << told << "\" in\n"
                                          << u.out;
        }
        // Every entry but the folders (a link to one among them), the
        // report aside.
        std::set<std::string> left;
        // The iterator lists a link to a folder but does not go into it, so c/G appears without
        // G's contents. is_directory() does follow links and would take c/G for a folder, which is
        // why is_symlink() is asked first.
        for (const auto& e : fs::recursive_directory_iterator(d.tmp.path))
            if ((e.is_symlink() || !e.is_directory()) && e.path().filename() != "report.txt")
                left.insert(e.path().lexically_relative(d.tmp.path).generic_string());
        // Plain folders are not counted, so the case of a folder in a file's place expects only
        // outside/A.TXT, though that folder is kept.
        EXPECT_EQ(left, c.left);
    }
}

// A report the uninstall cannot use stops it before it removes anything.
TEST(UninstallReport, ARefusedReportRemovesNothing) {
    // One disk serves all the cases, since none of them may change it.
    Disk d;
    kit::write_bytes(d.c() / "A.TXT", kit::text("data"));
    // With a proper drive= line these lines would have A.TXT removed, as the first case of the
    // test above shows. That the file survives here is therefore due to the refusal and not to a
    // mismatch in size or CRC.
    const std::string listed = "created=C:\\A.TXT 4\ncrc=C:\\A.TXT " + std::string(data_crc) + "\n";
    const fs::path report = d.tmp.path / "given.txt";
    // Status 1 is for a report that cannot be used and 2 for a command line that is wrong in
    // itself, even when the report it names could be read.
    struct Case {
        const char* what;
        std::string report;  // written to given.txt unless empty
        std::string args;    // after "uninstall"; {r} stands for given.txt
        int status;
        std::string told;
    } cases[] = {
        {"no drive= line", listed, "{r}", 1,
         "{r}: the report names no host folder for C: (no drive=C: line), so C:\\A.TXT cannot be found"},
        {"a line of no report", "exit=0\ncwd=C:\\\ncreated=C:\\A.TXT four\n", "{r}", 1,
         "{r}: line 3 is not a line of an exit report: \"created=C:\\A.TXT four\""},
        {"a drive that is no folder here", listed + "drive=C: " + (d.tmp.path / "none").string() + "\n", "{r}", 1,
         "{r}: the report's drive C: is " + (d.tmp.path / "none").string() + ", which is not a folder here"},
        {"no report", "", "'" + (d.tmp.path / "none.txt").string() + "'", 1, "none.txt: cannot open"},
        {"a folder for a report", "", "'" + d.c().string() + "'", 1, "a folder, not a regular file: refused"},
        {"no report named", "", "", 2, "cmptool: bad command line"},
        {"two reports", listed, "{r} {r}", 2, "cmptool: bad command line"},
        {"an unknown option", listed, "--force {r}", 2, "cmptool: bad command line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no text to write, given.txt stays as an earlier case left it; the cases without a
        // text do not name it.
        if (!c.report.empty())
            kit::write_bytes(report, kit::text(c.report));
        // Puts in the bare path, which is how the messages show it; the arguments need it quoted
        // as well, and get that in a second pass.
        auto with_report = [&](std::string s) {
            for (size_t at; (at = s.find("{r}")) != std::string::npos;)
                s.replace(at, 3, report.string());
            return s;
        };
        std::string args = with_report(c.args);
        // The step is the path's length plus the two quotes that q is counted on to add: a path of
        // 20 characters found at 0 becomes 22, and the search goes on from 22. A shorter step
        // could find the path again inside its own quotes and quote it without end.
        for (size_t at = 0; (at = args.find(report.string(), at)) != std::string::npos; at += report.string().size() + 2)
            args.replace(at, report.string().size(), q(report));
        kit::CommandResult u = cmptool("uninstall " + args);
        EXPECT_EQ(u.status, c.status) << u.out;
        EXPECT_TRUE(has(u.out, with_report(c.told))) << u.out;
        // Checked after every case, so a removal is laid to the case that caused it.
        EXPECT_TRUE(fs::exists(d.c() / "A.TXT"));
    }
}

}  // namespace
}  // namespace tools_test
