// The bed of the in-memory file system: a folder "/bed" in a MemHostFs of
// its own, filled and looked at through its setting-up calls.
#include "host_fs_bed.h"
#include "mem_host_fs.h"

namespace kt_test {
namespace {

class MemoryBed final : public HostFsBed {
public:
    explicit MemoryBed(const MemFsOptions& options) : mem_(std::make_shared<MemHostFs>(options)) {
        mem_->put_folder(ROOT);
    }

    std::shared_ptr<kt::HostFs> fs() override { return mem_; }
    std::string path(const std::string& rel) const override { return rel.empty() ? ROOT : ROOT + "/" + rel; }

    void put_file(const std::string& rel, const std::string& bytes) override { mem_->put_file(path(rel), bytes); }
    void put_folder(const std::string& rel) override { mem_->put_folder(path(rel)); }
    bool put_link(const std::string& rel, const std::string& target_rel) override {
        mem_->put_link(path(rel), path(target_rel));
        return true;
    }
    bool put_fifo(const std::string& rel) override {
        mem_->put_fifo(path(rel));
        return true;
    }
    void move(const std::string& from, const std::string& to) override { mem_->move(path(from), path(to)); }
    void erase(const std::string& rel) override { mem_->erase(path(rel)); }

    std::optional<std::string> contents(const std::string& rel) const override { return mem_->contents(path(rel)); }
    bool is_folder(const std::string& rel) const override { return mem_->kind(path(rel)) == kt::EntryKind::Folder; }
    bool exists(const std::string& rel) const override { return mem_->exists(path(rel)); }
    std::vector<std::string> tree(const std::string& rel) const override { return mem_->tree(path(rel)); }

    // The budget is the whole file system's; the folder only gives the test
    // a place of its own.
    std::optional<std::string> small_disk(uint64_t bytes, std::string&) override {
        mem_->set_free_bytes(bytes);
        mem_->put_folder(path("small"));
        return "small";
    }

private:
    inline static const std::string ROOT = "/bed";
    std::shared_ptr<MemHostFs> mem_;
};

}  // namespace

std::unique_ptr<HostFsBed> make_memory_bed(const MemFsOptions& options) {
    return std::make_unique<MemoryBed>(options);
}

}  // namespace kt_test
