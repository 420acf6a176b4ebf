/*
 * Turns a set of drive folders and settings into one shell command, runs it to its end and parses
 * what it leaves behind. The constructor lays out the folders under a temporary root, the setters
 * change the maps, and run() joins them into environment variables, then reads back standard
 * output, standard error and the report. Drives and settings stay in the object between runs,
 * while the output files are reused. The free functions at the end pack an archive for a drive and
 * pick the screen headings out of the captured output.
 */
#include "installer_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cmp_archive.h"

namespace e2e {

namespace {

// A missing file gives an empty string, so a run that wrote no report leaves report_exit at -1 and
// cwd and made empty.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

Machine::Machine() {
    std::string pattern = (fs::temp_directory_path() / "kt_e2e_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    drives_['C'] = false;
    drives_['D'] = true;
    fs::create_directories(disk('C'));
    fs::create_directories(disk('D'));
    start_folder_ = disk('C');
    // The host's locale would otherwise choose the language.
    env_["KT_COUNTRY"] = "1";
    // A script that runs out ends the run soon, with exit code 3.
    env_["KT_IDLE_LIMIT"] = "2";
}

Machine::~Machine() {
    if (std::getenv("KT_E2E_KEEP")) return;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Takes a capital letter and gives a lower-case folder: 'C' - 'A' + 'a' is 'c', so C: lies in
// root_/c.
fs::path Machine::disk(char letter) const { return root_ / std::string(1, static_cast<char>(letter - 'A' + 'a')); }

void Machine::add_disk(char letter) {
    drives_[letter] = false;
    fs::create_directories(disk(letter));
}

// Only the mapping goes; the host folder and its files stay until the destructor.
void Machine::remove_disk(char letter) { drives_.erase(letter); }

RunResult Machine::run(const std::string& program, const std::vector<std::string>& script) {
    std::string drive_map;
    for (auto [letter, cdrom] : drives_) {
        if (!drive_map.empty()) drive_map += ';';
        auto image = images_.find(letter);
        // An image counts only for a CD-ROM drive; one mapped to a hard disk's letter is ignored
        // and the folder used.
        const fs::path place = cdrom && image != images_.end() ? image->second : disk(letter);
        drive_map += std::string(1, letter) + "=" + (cdrom ? "cd:" : "") + place.string();
    }
    // The script runs each key as the answer of an event turn of its own, as
    // a person types, so the lines go in as they are.
    std::string script_text;
    for (const std::string& line : script) script_text += line + "\n";
    fs::path out_file = root_ / "stdout.txt";
    fs::path report_file = root_ / "report.txt";
    // Without this, a second run that wrote no report would be judged by the first run's.
    fs::remove(report_file);

    std::string command = "cd " + shell_quote(start_folder_.string()) + " && env";
    // A copy, so that this run's drive map and script do not stay in env_. The four settings below
    // replace any of the same name given through set_env.
    std::map<std::string, std::string> env = env_;
    env["KT_BACKEND"] = "headless";
    env["KT_DRIVES"] = drive_map;
    env["KT_SCRIPT"] = script_text;
    env["KT_REPORT"] = report_file.string();
    for (const auto& [name, value] : env) command += " " + name + "=" + shell_quote(value);
    command += " timeout -s KILL 60 " + shell_quote(program) + " >" + shell_quote(out_file.string()) +
               " 2>" + shell_quote((root_ / "stderr.txt").string());

    RunResult result;
    int status = std::system(command.c_str());
    // A shell that a signal ended has no exit code, hence -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_file);
    result.err = read_file(root_ / "stderr.txt");
    std::istringstream report(read_file(report_file));
    for (std::string line; std::getline(report, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("exit=", 0) == 0) result.report_exit = std::atoi(line.c_str() + 5);
        if (line.rfind("cwd=", 0) == 0) result.cwd = line.substr(4);
        if (line.rfind("created=", 0) == 0 || line.rfind("overwritten=", 0) == 0) result.made += line + "\n";
    }
    return result;
}

void write_archive(const fs::path& path, const std::vector<ArchiveFile>& files) {
    std::vector<cmp::Entry> entries;
    for (const ArchiveFile& file : files) entries.push_back({file.name, cmp::Bytes(file.bytes.begin(), file.bytes.end())});
    cmp::Bytes archive = cmp::build_archive(entries, 9);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
}

std::vector<std::string> screens_shown(const std::string& out) {
    std::vector<std::string> shown;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The prefix is ten characters long, so position 10 holds the screen's digit: "== Screen
        // 0: drive selection ==" gives "0".
        if (line.rfind("== Screen ", 0) == 0) shown.push_back(line.substr(10, 1));
    }
    return shown;
}

std::vector<std::string> first_lines_after_screens(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    bool take = false;
    for (std::string line; std::getline(lines, line);) {
        if (take) found.push_back(line);
        // Set after the line is used, so it marks the next one. A heading that ends the output
        // adds nothing, and the result is then shorter than that of screens_shown.
        take = line.rfind("== Screen ", 0) == 0;
    }
    return found;
}

}  // namespace e2e
