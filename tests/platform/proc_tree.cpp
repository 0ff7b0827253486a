/*
 * Builds the ProcTree fixture. Each test gets a fresh scratch folder, set as the backend's proc
 * root, and helpers make files, folders and exe links under it. TearDown points the root back at
 * /proc before the folder is dropped.
 */
#include "proc_tree.h"

#include "platform/linux/proc_root.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void ProcTree::SetUp() {
    tree.emplace("proc");
    root = tree->path().string();
    ASSERT_TRUE(set_proc_root(root.c_str()));
}

void ProcTree::TearDown() {
    EXPECT_TRUE(set_proc_root("/proc"));
    tree.reset();
}

void ProcTree::write(const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(root) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void ProcTree::remove(const std::string& relative) {
    fs::remove(fs::path(root) / relative);
}

void ProcTree::exe_link(const std::string& pid, const std::string& target) {
    folder(pid);
    fs::create_symlink(target, fs::path(root) / pid / "exe");
}

void ProcTree::folder(const std::string& relative) {
    fs::create_directories(fs::path(root) / relative);
}
