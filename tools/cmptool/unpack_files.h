// Writing an archive's files into a host folder without ever following a
// symbolic link below it: every folder is opened relative to its parent with
// no-follow flags, and a link, a device or a FIFO where a file or folder is
// to go is refused by name. Each file is written under a temporary name and
// put in place only when the whole archive has checked out, so a bad archive
// changes nothing.
#pragma once

#include <memory>
#include <string>

#include "cmp_reader.h"

namespace cmp {

// A fault on the output side; the text begins with the path it concerns.
struct OutputError : FormatError {
    using FormatError::FormatError;
};

class FolderWriter : public FileSink {
public:
    // The folder is made when missing (its own path may be a link: the user
    // named it).
    explicit FolderWriter(const std::string& folder);
    ~FolderWriter() override;  // takes back everything not committed
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    void begin(const ListedEntry& e) override;
    void data(const uint8_t* bytes, size_t n) override;
    void end(const ListedEntry& e) override;

    // Puts every file in place; returns how many. Raises FormatError.
    size_t commit();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace cmp
