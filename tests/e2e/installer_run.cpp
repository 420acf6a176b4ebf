#include "installer_run.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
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
}

Machine::~Machine() {
    if (std::getenv("KT_E2E_KEEP")) return;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path Machine::disk(char letter) const { return root_ / std::string(1, static_cast<char>(letter - 'A' + 'a')); }

void Machine::add_disk(char letter) {
    drives_[letter] = false;
    fs::create_directories(disk(letter));
}

void Machine::remove_disk(char letter) { drives_.erase(letter); }

RunResult Machine::run(const std::string& program, const std::vector<std::string>& script) {
    std::string drive_map;
    for (auto [letter, cdrom] : drives_) {
        if (!drive_map.empty()) drive_map += ';';
        drive_map += std::string(1, letter) + "=" + (cdrom ? "cd:" : "") + disk(letter).string();
    }
    // A pointer move between two steps makes sure each step is the answer
    // of an event turn of its own, as a person's keys would be, so that two
    // keys never land on the same screen.
    std::string script_text;
    bool after_step = false;
    for (const std::string& line : script) {
        bool is_wait = line.rfind("wait", 0) == 0;
        if (after_step && !is_wait) script_text += "move 0 0\n";
        script_text += line + "\n";
        after_step = !is_wait;
    }
    fs::path out_file = root_ / "stdout.txt";
    fs::path report_file = root_ / "report.txt";
    fs::remove(report_file);

    std::string command = "cd " + shell_quote(start_folder_.string()) + " && env";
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
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_file);
    result.err = read_file(root_ / "stderr.txt");
    std::istringstream report(read_file(report_file));
    for (std::string line; std::getline(report, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("exit=", 0) == 0) result.report_exit = std::atoi(line.c_str() + 5);
        if (line.rfind("cwd=", 0) == 0) result.cwd = line.substr(4);
    }
    return result;
}

uint32_t archive_crc(const std::string& bytes) {
    // zlib inverts the running value on entry and on exit; undoing both
    // gives the plain register starting from 0.
    uLong crc = crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(~crc);
}

void write_archive(const fs::path& path, const std::vector<ArchiveFile>& files) {
    std::string directory, contents;
    for (const ArchiveFile& file : files) {
        put32(directory, static_cast<uint32_t>(file.bytes.size()));
        put32(directory, archive_crc(file.bytes));
        directory += file.name;
        directory += '\0';
        contents += file.bytes;
    }
    std::string stream = directory + contents;

    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    std::string packed(deflateBound(&z, stream.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    packed.resize(z.total_out);
    deflateEnd(&z);

    std::string archive;
    put32(archive, static_cast<uint32_t>(packed.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, archive_crc(directory));
    archive += packed;
    std::ofstream(path, std::ios::binary) << archive;
}

std::vector<std::string> screens_shown(const std::string& out) {
    std::vector<std::string> shown;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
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
        take = line.rfind("== Screen ", 0) == 0;
    }
    return found;
}

}  // namespace e2e
