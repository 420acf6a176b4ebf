/*
 * Keeps one entry per resolved DOS path, keyed by drive letter and path parts. before() creates
 * the entry and hands out its key, made() and gone() set its flag through that key, and write()
 * resolves each key again to report its state at the end.
 */
#include "platform/run_log.h"

#include "platform/drives.h"

namespace kt {

std::optional<std::string> RunLog::before(const char* dos_path) {
    ResolvedPath r;
    if (drives_.resolve(dos_path, r) != 0 || r.parts.empty()) return std::nullopt;
    std::string key(1, static_cast<char>('A' + r.drive));
    key += ':';
    for (const std::string& part : r.parts) key += "\\" + dos_name(part);
    // A name first seen now keeps whether it was there before the run.
    entries_.try_emplace(key, Entry{r.exists, false});
    return key;
}

void RunLog::made(const std::optional<std::string>& key) {
    if (key) entries_[*key].made = true;
}

void RunLog::gone(const std::optional<std::string>& key) {
    // The existed flag stays, so a file deleted and then made again still reports as overwritten.
    if (key) entries_[*key].made = false;
}

void RunLog::write(std::ostream& report) const {
    for (const auto& [key, e] : entries_) {
        ResolvedPath r;
        if (!e.made || drives_.resolve(key.c_str(), r) != 0 || !r.exists) continue;
        report << (e.existed ? "overwritten=" : "created=") << key;
        if (r.is_dir)
            report << "\\\n";
        else
            report << " " << r.entry.size << "\n";
    }
}

}  // namespace kt
