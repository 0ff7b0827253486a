// A small /proc look-alike in a temporary folder, with the backend pointed
// at it for the life of the fixture.
#pragma once

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class ProcTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `<tree>/<relative>`, making its folder.
    void write(const std::string& relative, const std::string& text);
    void remove(const std::string& relative);
    // `<tree>/<pid>/exe` pointing at `target`, which need not exist.
    void exe_link(const std::string& pid, const std::string& target);
    void folder(const std::string& relative);

    std::string root;

private:
    std::optional<scratch_folder> tree;
};
