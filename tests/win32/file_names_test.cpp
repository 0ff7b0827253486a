// What Windows makes of a file's name: the devices that every folder holds,
// the words for a folder given for a file, and names in UTF-8 reaching the
// disk as the user typed them, letters beyond the system's code page too.
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/utf8_names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

struct device_case {
    const char* path;
    bool device;
};

void PrintTo(const device_case& c, std::ostream* out) {
    *out << c.path;
}

class DeviceNames : public testing::TestWithParam<device_case> {};

TEST_P(DeviceNames, AreToldFromFiles) {
    EXPECT_EQ(names_a_device(GetParam().path), GetParam().device);
}

const device_case DEVICE_CASES[] = {
    {"NUL", true},
    {"nul.log", true},
    {"C:\\logs\\Con.txt", true},
    {"logs/aux", true},
    {"prn.tar.gz", true},
    {"COM1", true},
    {"lpt9.csv", true},
    {"com0.log", true},
    {"COM\xC2\xB9.log", true},  // COM¹
    {"nul .log", true},
    {"NUL:", true},
    {"C:nul", true},
    {"null.log", false},
    {"console.log", false},
    {"COM10", false},
    {"LPT", false},
    {"kelda.log", false},
    {"my.nul", false},
    {"nul\\kelda.log", false},
    {"", false},
};

INSTANTIATE_TEST_SUITE_P(FileNames, DeviceNames, testing::ValuesIn(DEVICE_CASES));

// A scratch folder of its own for each test.
class FileNames : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kelda-names-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directory(folder));
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string utf8_in_folder(const std::string& name) { return utf8_of_path(folder) + "\\" + name; }

    fs::path folder;
};

TEST_F(FileNames, FolderGivenForAFileIsSaidToBeOne) {
    EXPECT_EQ(file_error_text(utf8_of_path(folder), EACCES), "Is a folder");
    EXPECT_EQ(file_error_text(utf8_in_folder("missing.log"), ENOENT), std::strerror(ENOENT));
    std::ofstream(folder / "plain.log") << "x";
    EXPECT_EQ(file_error_text(utf8_in_folder("plain.log"), EACCES), std::strerror(EACCES));
}

// Cyrillic and CJK, which no western code page spells, and an umlaut, which
// the code page spells in another byte than UTF-8.
TEST_F(FileNames, InUtf8AreMadeAppendedAndMovedByTheirOwnName) {
    const std::string log = utf8_in_folder("M\xC3\xBCller-\xD0\xBF\xD1\x80\xD0\xBE-\xE6\x97\xA5.log");
    appending_file opened{};
    ASSERT_EQ(open_locked_to_append(log.c_str(), 1.0, opened), open_result::opened);
    ASSERT_EQ(std::fputs("line\r\n", opened.file), 0);
    ASSERT_TRUE(unlock_and_close(opened));
    EXPECT_TRUE(fs::exists(folder / L"M\u00FCller-\u043F\u0440\u043E-\u65E5.log"));

    const std::string temporary = utf8_in_folder("\xD0\xBF\xD1\x80\xD0\xBE.tmp");
    std::FILE* file = create_new_file(temporary.c_str());
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(folder / L"\u043F\u0440\u043E.tmp"));
    ASSERT_TRUE(move_into_place(temporary.c_str(), log.c_str()));
    EXPECT_FALSE(fs::exists(folder / L"\u043F\u0440\u043E.tmp"));
    EXPECT_EQ(fs::file_size(folder / L"M\u00FCller-\u043F\u0440\u043E-\u65E5.log"), 0u);
}

}  // namespace
