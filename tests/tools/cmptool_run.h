// What the cmptool tests share: the tool run as a user runs it, a small CD
// folder for one build, its ISO image, and the real installer's headless
// install of a CD onto a scratch hard disk.
#pragma once

#include <filesystem>
#include <string>

#include "archive_kit.h"

namespace tools_test {

namespace fs = std::filesystem;

// cmptool with `args` (quoted by the caller); status and stdout+stderr.
kit::CommandResult cmptool(const std::string& args);
std::string q(const fs::path& p);
bool has(const std::string& out, const std::string& text);

// A CD folder for the build of `letters` (EFSI, G or D): its archives,
// small, each a little different, and the autorun's files with stand-in
// programs.
struct CdFolder {
    kit::TempDir tmp{"kt-tools-cd"};
    explicit CdFolder(const std::string& letters);
    fs::path root() const { return tmp.path / "cd"; }
    void put(const std::string& name, const kit::Bytes& bytes) const;
};

// The folder's ISO 9660 image as the CD maker makes it; false when
// xorriso failed.
bool make_image(const fs::path& folder, const fs::path& image);

// One of the real installer builds: its name, its program, and the archive
// letter and name of the language it installs unasked (DOS country 1).
struct Installer {
    const char* build;
    const char* program;
    char letter;
    const char* language;
};
extern const Installer installers[3];

// Installs `cd` (a folder or an image) with `program` headless onto the
// folder `disk` as C:, the size by its digit, into C:\GAMES\KEST, with the
// exit report at `report`; the run's status and output.
kit::CommandResult install(const char* program, const fs::path& cd, const fs::path& disk, char size,
                           const fs::path& report);

}  // namespace tools_test
