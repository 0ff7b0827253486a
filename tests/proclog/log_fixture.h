// What the log tests share: the process table they log from, and a log's
// bytes read back with its time stamps masked.
#pragma once

#include "platform/fake/fake_system.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

constexpr SIZE_T ONE_MB = 1024 * 1024;

// Two processes named calc.exe, in either case, and one that is not.
inline void set_calc_process_table() {
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_MB, FAIL_NOTHING},
                        {41, "Calc.EXE", 3 * ONE_MB, FAIL_NOTHING}});
}

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every time stamp as "<time>".
inline std::string without_times(const std::string& bytes) {
    static const std::regex TIMESTAMP(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    return std::regex_replace(bytes, TIMESTAMP, "<time>");
}
