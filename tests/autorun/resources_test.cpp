// The resources inside autorun.exe itself: bitmaps, icon, strings, version.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "test_support.h"

namespace {
// The file is mapped once for the whole suite and every test shares that handle. Because SetUp
// asserts on it, a failed load stops each test before its body, so the bodies use the handle
// without checking it.
class ProgramResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Mapped as data, the file runs no code and loads none of its imports, which is enough for
        // the resource calls. It is not laid out by sections, so the import test loads its own
        // copy.
        program = LoadLibraryExA((test_folder() + "autorun.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() { FreeLibrary(program); }
    void SetUp() override { ASSERT_NE(program, nullptr) << "autorun.exe next to the tests"; }

    // Returns a pointer into the mapped module: nothing is freed by the caller, and it is valid
    // only until TearDownTestSuite. A missing resource gives null and leaves *size untouched.
    static const BYTE* resource(int id, LPCSTR type, DWORD* size) {
        HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(id), type);
        if (!found) return nullptr;
        *size = SizeofResource(program, found);
        return static_cast<const BYTE*>(LockResource(LoadResource(program, found)));
    }
    static HMODULE program;
};
HMODULE ProgramResources::program = nullptr;

TEST_F(ProgramResources, BitmapsArePacked8BitDibsSharingOneTable) {
    const BYTE* first_table = nullptr;
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(testing::Message() << "bitmap " << id);
        DWORD size = 0;
        // Type 2 is RT_BITMAP. Such a resource has no BITMAPFILEHEADER, so the info header is at
        // offset 0 and the colour table follows at 40.
        const BYTE* data = resource(id, MAKEINTRESOURCEA(2), &size);
        ASSERT_NE(data, nullptr);
        auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
        const LONG width = id == 1 ? 494 : 128, height = id == 1 ? 352 : 24;
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biWidth, width);
        EXPECT_EQ(header->biHeight, height) << "bottom-up rows";
        EXPECT_EQ(header->biPlanes, 1);
        EXPECT_EQ(header->biBitCount, 8);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header->biClrUsed, 256u);
        EXPECT_EQ(header->biClrImportant, 256u);
        // Rows are padded to four bytes: width 494 takes 496, so bitmap 1 needs 40 + 1024 + 496 *
        // 352 = 175656 bytes. Width 128 needs no padding, giving 4136.
        EXPECT_EQ(size, 40 + 1024 + ((width + 3) & ~3) * height);
        if (!first_table) first_table = data + 40;
        EXPECT_EQ(std::memcmp(first_table, data + 40, 1024), 0) << "the colour table differs from bitmap 1's";
    }
}

#pragma pack(push, 2)
// With two-byte packing the entry is 14 bytes, as stored in the resource. Default alignment would
// round it up to 16, and the memcpy would read past a group that has one entry.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroupOneHoldsOne32By32SixteenColourIcon) {
    DWORD size = 0;
    const BYTE* group = resource(1, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, &size);
    ASSERT_NE(group, nullptr);
    WORD count = 0;
    // The group starts with three WORDs, the count being the third, at offset 4; entries follow at
    // 6.
    std::memcpy(&count, group + 4, 2);
    ASSERT_EQ(count, 1);
    IconGroupEntry entry;
    std::memcpy(&entry, group + 6, sizeof entry);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.colours, 16);
    EXPECT_EQ(entry.bits, 4);

    DWORD image_size = 0;
    // The group only describes the icon. Its pixels are a separate RT_ICON resource (type 3),
    // found by the id stored in the entry.
    auto* image = reinterpret_cast<const BITMAPINFOHEADER*>(resource(entry.id, MAKEINTRESOURCEA(3), &image_size));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->biWidth, 32);
    EXPECT_EQ(image->biHeight, 64) << "colour rows and mask rows";
    EXPECT_EQ(image->biBitCount, 4);
    EXPECT_NE(LoadIconA(program, MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(ProgramResources, StringTableHoldsTheTitleAndTheLabels) {
    const std::pair<UINT, const char*> strings[] = {
        {10, "Kestrane Autorun"}, {12, "Install"}, {14, "Quit"}, {15, "View Readme"}, {16, "View Updates"}};
    for (const auto& [id, text] : strings) {
        char buffer[256] = "";
        EXPECT_GT(LoadStringA(program, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, text) << id;
    }
    char buffer[16] = "unchanged";
    // Strings are stored in blocks of sixteen ids, so 11 shares a block with 10, 12, 14 and 15.
    // The 0 therefore comes from an empty entry and not from an absent block.
    EXPECT_EQ(LoadStringA(program, 11, buffer, sizeof buffer), 0) << "no string 11";
}

TEST_F(ProgramResources, VersionBlock) {
    const std::string path = test_folder() + "autorun.exe";
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    // VerQueryValueA returns pointers into this buffer, so block has to outlive fixed, translation
    // and text.
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, 1u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, 1u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 3u);
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 1u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const std::pair<const char*, const char*> values[] = {{"InternalName", "Autorun"},
                                                          {"FileVersion", "0.0.0"},
                                                          {"ProductVersion", "0.0.0"},
                                                          {"FileDescription", "Kestrane Autorun Application"}};
    for (const auto& [name, expected] : values) {
        char* text = nullptr;
        // The eight hex digits are the translation pair checked above: 0x0409, then 1200, which is
        // 0x04B0.
        std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        EXPECT_STREQ(text, expected) << name;
    }
}

// Built with the static runtime: only Windows' own DLLs are imported.
TEST_F(ProgramResources, ImportsOnlyWindowsOwnLibraries) {
    // This load lays the sections out at their virtual addresses, so base plus an RVA is a usable
    // pointer, yet the imported DLLs are not loaded.
    HMODULE image = LoadLibraryExA((test_folder() + "autorun.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(image, nullptr);
    auto* base = reinterpret_cast<const BYTE*>(image);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);
    const std::set<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "COMCTL32.DLL",
                                           "MSVCRT.DLL", "ADVAPI32.DLL"};
    std::set<std::string> seen;
    // The descriptor array has no count; an entry with a zero Name ends it.
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        std::string name = reinterpret_cast<const char*>(base + entry->Name);
        // Import names may be in any case, so they are raised to match the set. The unsigned char
        // cast keeps toupper defined for negative chars.
        for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        seen.insert(name);
        EXPECT_TRUE(allowed.count(name)) << name;
    }
    EXPECT_TRUE(seen.count("COMCTL32.DLL"));
    FreeLibrary(image);
}
}  // namespace
