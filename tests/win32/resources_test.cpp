// The resources of the built KELDA.exe and kelda-log.exe, read as Windows
// reads them: the icon groups, the version record and the application
// manifest. The test runs in the folder of the two programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char WINDOW_PROGRAM[] = "KELDA.exe";
const WORD APP_ICON_ID = 101;        // the one the program loads for its windows
const char SHELL_ICON_NAME[] = "A";  // the first group, which the shell shows

// The header of an icon group and its one entry, as stored in the file.
#pragma pack(push, 2)
struct icon_group_entry {
    BYTE width, height, color_count, reserved;
    WORD planes, bit_count;
    DWORD bytes_in_resource;
    WORD id;
};
struct icon_group {
    WORD reserved, type, count;
    icon_group_entry entries[1];
};
#pragma pack(pop)

// One program's file, opened as data.
class program_file {
public:
    explicit program_file(const char* name) : module(LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~program_file() {
        if (module)
            FreeLibrary(module);
    }
    program_file(const program_file&) = delete;
    program_file& operator=(const program_file&) = delete;

    bool is_open() const { return module != nullptr; }

    std::string resource_bytes(LPCSTR name, LPCSTR type) const {
        HRSRC found = FindResourceA(module, name, type);
        if (!found)
            return std::string();
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }

    // The image of the icon group's one entry; empty unless the group has
    // exactly one.
    std::string only_icon_image(LPCSTR group_name) const {
        std::string bytes = resource_bytes(group_name, RT_GROUP_ICON);
        if (bytes.size() != sizeof(icon_group))
            return std::string();
        icon_group group;
        std::memcpy(&group, bytes.data(), sizeof group);
        return resource_bytes(MAKEINTRESOURCEA(group.entries[0].id), RT_ICON);
    }

private:
    HMODULE module;
};

struct program_case {
    const char* file;
    const char* description;
    // Common controls matter only to a program with windows.
    bool wants_current_controls;
};

// Names the case in the test's listing, instead of its bytes.
void PrintTo(const program_case& program, std::ostream* out) {
    *out << program.file;
}

const program_case PROGRAMS[] = {
    {"KELDA.exe", "KELDA", true},
    {"kelda-log.exe", "KELDA memory log", false},
};

class ProgramResources : public testing::TestWithParam<program_case> {};

TEST(WindowIcon, Group101HoldsOne32By32SixteenColourImage) {
    program_file program(WINDOW_PROGRAM);
    ASSERT_TRUE(program.is_open()) << "cannot open " << WINDOW_PROGRAM << ": " << GetLastError();
    std::string bytes = program.resource_bytes(MAKEINTRESOURCEA(APP_ICON_ID), RT_GROUP_ICON);
    ASSERT_EQ(bytes.size(), sizeof(icon_group));
    icon_group group;
    std::memcpy(&group, bytes.data(), sizeof group);
    EXPECT_EQ(group.type, 1);
    ASSERT_EQ(group.count, 1);
    EXPECT_EQ(group.entries[0].width, 32);
    EXPECT_EQ(group.entries[0].height, 32);
    EXPECT_EQ(group.entries[0].color_count, 16);
    EXPECT_EQ(group.entries[0].bit_count, 4);
    std::string image = program.resource_bytes(MAKEINTRESOURCEA(group.entries[0].id), RT_ICON);
    EXPECT_EQ(image.size(), group.entries[0].bytes_in_resource);
}

TEST_P(ProgramResources, TheShellShowsTheWindowIconsImage) {
    program_file program(GetParam().file);
    program_file window_program(WINDOW_PROGRAM);
    ASSERT_TRUE(program.is_open()) << "cannot open " << GetParam().file << ": " << GetLastError();
    ASSERT_TRUE(window_program.is_open());
    std::string window_icon = window_program.only_icon_image(MAKEINTRESOURCEA(APP_ICON_ID));
    ASSERT_FALSE(window_icon.empty());
    EXPECT_EQ(program.only_icon_image(SHELL_ICON_NAME), window_icon);
}

struct version_text {
    const char* key;
    const char* value;
};

TEST_P(ProgramResources, VersionIsOnePointOhPointOhPoint96InUsEnglishWithItsTexts) {
    const char* file = GetParam().file;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    ASSERT_GT(size, 0u) << file << ": " << GetLastError();
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(file, 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const DWORD ONE_POINT_OH = MAKELONG(0, 1);  // high word first: 1.0
    const DWORD OH_POINT_96 = MAKELONG(96, 0);
    EXPECT_EQ(fixed->dwFileVersionMS, ONE_POINT_OH);
    EXPECT_EQ(fixed->dwFileVersionLS, OH_POINT_96);
    EXPECT_EQ(fixed->dwProductVersionMS, ONE_POINT_OH);
    EXPECT_EQ(fixed->dwProductVersionLS, OH_POINT_96);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueA(record.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x409);  // US English
    EXPECT_EQ(translation[1], 1252);

    const version_text TEXTS[] = {{"FileVersion", "1.0.0"},
                                  {"ProductVersion", "1.0"},
                                  {"FileDescription", GetParam().description},
                                  {"ProductName", "KELDA"},
                                  {"OriginalFilename", file}};
    for (const version_text& text : TEXTS) {
        std::string key = std::string("\\StringFileInfo\\040904e4\\") + text.key;
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(record.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << key;
        EXPECT_STREQ(value, text.value) << key;
    }
}

const WORD PROCESS_MANIFEST_ID = 1;  // the one Windows reads when it starts a program
const WORD MANIFEST_TYPE = 24;
const char CURRENT_CONTROLS[] = "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"";

TEST_P(ProgramResources, ManifestAsksForTheUsersRightsOnWindowsSevenToEleven) {
    program_file program(GetParam().file);
    ASSERT_TRUE(program.is_open()) << "cannot open " << GetParam().file << ": " << GetLastError();
    std::string manifest =
        program.resource_bytes(MAKEINTRESOURCEA(PROCESS_MANIFEST_ID), MAKEINTRESOURCEA(MANIFEST_TYPE));
    ASSERT_FALSE(manifest.empty()) << "no manifest: Windows treats the program as a legacy one";
    const char* const WANTED[] = {
        "<requestedExecutionLevel level=\"asInvoker\"",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
    };
    for (const char* wanted : WANTED)
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    if (GetParam().wants_current_controls) {
        EXPECT_NE(manifest.find(CURRENT_CONTROLS), std::string::npos)
            << "the message box would look as in Windows 2000";
    }
    // FLTK 1.3 draws at a fixed pixel size, so Windows must scale the windows.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    // Windows 7 has no UTF-8 code page to run in.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

std::string program_name(const testing::TestParamInfo<program_case>& info) {
    std::string name;
    for (const char* c = info.param.file; *c != '.'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
