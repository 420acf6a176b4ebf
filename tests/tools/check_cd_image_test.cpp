// check-cd on a CD's ISO 9660 image, read through the installer's own ISO
// drive: an image is checked as its folder is, and a damaged or cut copy
// fails by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cmptool_run.h"

namespace tools_test {
namespace {

// Where the middle of `archive` (a file of the folder the image was made
// from) lies in the image's bytes.
size_t middle_of(const kit::Bytes& image, const fs::path& archive) {
    kit::Bytes file = kit::read_bytes(archive);
    auto at = std::search(image.begin(), image.end(), file.begin(), file.end());
    EXPECT_NE(at, image.end()) << archive << " is not in the image";
    return static_cast<size_t>(at - image.begin()) + file.size() / 2;
}

// The image with a byte of the archive changed.
void damage(const fs::path& image, const fs::path& archive) {
    kit::Bytes bytes = kit::read_bytes(image);
    bytes[middle_of(bytes, archive)] ^= 0x55;
    kit::write_bytes(image, bytes);
}

// The image cut in the middle of the archive.
void cut(const fs::path& image, const fs::path& archive) {
    fs::resize_file(image, middle_of(kit::read_bytes(image), archive));
}

TEST(CheckCdImage, AnImageIsCheckedAsTheInstallerReadsIt) {
#ifndef KT_TEST_CD_IMAGES
    GTEST_SKIP() << "this build reads no CD images, or xorriso is missing";
#endif
    struct Case {
        const char* what;
        const char* letters;
        const char* build;
        std::function<void(const fs::path& image, const CdFolder& cd)> change;
        int status;
        std::vector<std::string> told;  // each in the output, IMAGE standing for the image's path
    } cases[] = {
        {"a complete international image", "EFSI", "intl", [](const fs::path&, const CdFolder&) {}, 0, {"IMAGE, a CD for the international build:", "KESTR_I3.CMP  OK, 1 files, 3000 bytes", "AUTORUN.INF   OK", "IMAGE: complete for the international build"}},
        {"a complete Dutch image", "D", "nl", [](const fs::path&, const CdFolder&) {}, 0, {"IMAGE: complete for the Dutch build"}},
        {"an archive damaged in the image", "EFSI", "intl", [](const fs::path& image, const CdFolder& cd) { damage(image, cd.root() / "KESTR_F2.CMP"); }, 1, {"KESTR_F2.CMP  BROKEN: IMAGE/KESTR_F2.CMP: ", "IMAGE: not complete for the international build: broken KESTR_F2.CMP"}},
        {"an image cut short", "G", "de", [](const fs::path& image, const CdFolder& cd) { cut(image, cd.root() / "KESTR_G3.CMP"); }, 1, {"KESTR_G3.CMP  BROKEN: IMAGE/KESTR_G3.CMP: ", "IMAGE: not complete for the German build: broken KESTR_G3.CMP"}},
        {"the German image checked as the international build's", "G", "intl", [](const fs::path&, const CdFolder&) {}, 1, {"this is the German build's CD, not one for the international build: it holds all 3 of that build's "
                                                                                                                            "archives (cmptool check-cd IMAGE de checks it)",
                                                                                                                            "KESTR_E1.CMP  MISSING (English, Minimum)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CdFolder cd(c.letters);
        const fs::path image = cd.tmp.path / "kestrane.iso";
        ASSERT_TRUE(make_image(cd.root(), image));
        c.change(image, cd);
        kit::CommandResult r = cmptool("check-cd " + q(image) + " " + c.build);
        EXPECT_EQ(r.status, c.status) << r.out;
        for (std::string text : c.told) {
            for (size_t at; (at = text.find("IMAGE")) != std::string::npos;)
                text.replace(at, 5, image.string());
            EXPECT_TRUE(has(r.out, text)) << "no \"" << text << "\" in\n"
                                          << r.out;
        }
    }
}

// What is neither a folder nor an image the installer can read is refused
// as such.
TEST(CheckCdImage, NeitherAFolderNorAnImage) {
    kit::TempDir tmp("kt-tools-cd");
    kit::write_bytes(tmp.path / "notes.txt", kit::text("not a CD\n"));
    for (const fs::path& given : {tmp.path / "notes.txt", tmp.path / "none"}) {
        kit::CommandResult r = cmptool("check-cd " + q(given) + " intl");
        EXPECT_EQ(r.status, 1) << r.out;
#ifdef KT_TEST_CD_IMAGES
        EXPECT_EQ(r.out, "cmptool: " + given.string() + ": not a folder or an ISO 9660 image the installer can read\n");
#endif
    }
}

}  // namespace
}  // namespace tools_test
