// Shared helpers of the autorun's tests (run under Wine).
#pragma once
#include <windows.h>

#include <string>

// The application object as the program has it after registration: the test
// executable carries the same resources as autorun.exe.
void prepare_application();

// Handles every message waiting for this thread.
void pump_messages();

// The folder of the running test executable, with a final backslash.
std::string test_folder();

// A folder under the system's temporary folder, emptied first.
std::string fresh_temp_folder(const char* name);
