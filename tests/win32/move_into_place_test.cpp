// Moving a freshly written file over one that a reader has open, as the
// metrics file is replaced while the exporter reads it: against the real
// system calls.
#include "platform/files.h"
#include "platform/win32_api.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const DWORD READER_HOLD_MS = 300;

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string read_handle(HANDLE file) {
    char buffer[64] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    return std::string(buffer, got);
}

// A folder of its own with the old file in place and the new one beside it.
class MoveIntoPlace : public testing::Test {
protected:
    void SetUp() override {
        target = folder.path() / "kelda.prom";
        temporary = folder.path() / "kelda.prom.tmp";
        write_file(target, "old\n");
        write_file(temporary, "new\n");
    }

    HANDLE open_reader(DWORD sharing) {
        return CreateFileW(target.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }

    scratch_folder folder{"move"};
    fs::path target;
    fs::path temporary;
};

TEST_F(MoveIntoPlace, ReplacesTheFileAndLeavesNoTemporary) {
    ASSERT_TRUE(move_into_place(temporary.string().c_str(), target.string().c_str()));
    EXPECT_EQ(file_text(target), "new\n");
    EXPECT_FALSE(fs::exists(temporary));
}

// Most readers do not share their file for deletion, and Windows lets no
// move replace it until they close it; wine refuses while the file is open
// at all, however it is shared. The move waits out one read.
TEST_F(MoveIntoPlace, WaitsForAReaderThatHoldsTheFileForARead) {
    HANDLE reader = open_reader(FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
    std::thread read_and_close([reader] {
        Sleep(READER_HOLD_MS);
        EXPECT_EQ(read_handle(reader), "old\n");
        CloseHandle(reader);
    });
    const bool moved = move_into_place(temporary.string().c_str(), target.string().c_str());
    read_and_close.join();
    EXPECT_TRUE(moved) << errno;
    EXPECT_EQ(file_text(target), "new\n");
}

TEST_F(MoveIntoPlace, GivesUpOnAReaderThatNeverLetsGoAndKeepsBothFiles) {
    HANDLE reader = open_reader(FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
    errno = 0;
    EXPECT_FALSE(move_into_place(temporary.string().c_str(), target.string().c_str()));
    EXPECT_EQ(errno, EACCES);
    CloseHandle(reader);
    EXPECT_EQ(file_text(target), "old\n");
    EXPECT_EQ(file_text(temporary), "new\n");
}

TEST_F(MoveIntoPlace, FailsWithENOENTIntoAFolderThatIsNotThere) {
    errno = 0;
    EXPECT_FALSE(move_into_place(temporary.string().c_str(), (folder.path() / "gone" / "kelda.prom").string().c_str()));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
