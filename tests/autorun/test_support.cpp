/*
 * Prepares the global application object, drains the thread's message queue and supplies folders
 * for the tests. A test that creates program windows calls prepare_application first, since that
 * registers the class. Temporary folders are deleted recursively and then recreated under the same
 * name.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include "application.h"

void prepare_application() {
    application.hInstance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(application.InitApplication());
    if (!application.memDC) application.memDC = CreateCompatibleDC(nullptr);
}

void pump_messages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string test_folder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

namespace {
void remove_tree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            // Following these two entries would recurse into the same folder without end or climb
            // into its parent.
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &entry));
        // An open search keeps the folder in use, so it is closed before RemoveDirectoryA.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}
}  // namespace

std::string fresh_temp_folder(const char* name) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + name;
    remove_tree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}
