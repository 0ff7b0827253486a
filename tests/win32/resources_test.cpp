// The resources of the built KELDA.exe, read as Windows reads them: the two
// icon groups, the version record and the application manifest. The test runs in the folder of
// KELDA.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char PROGRAM[] = "KELDA.exe";
const WORD APP_ICON_ID = 101;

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

class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        program = LoadLibraryExA(PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr) << "cannot open " << PROGRAM << ": " << GetLastError();
    }
    void TearDown() override {
        if (program)
            FreeLibrary(program);
    }

    std::string resource_bytes(LPCSTR name, LPCSTR type) {
        HRSRC found = FindResourceA(program, name, type);
        if (!found)
            return std::string();
        const char* data = static_cast<const char*>(LockResource(LoadResource(program, found)));
        return std::string(data, SizeofResource(program, found));
    }

    HMODULE program = nullptr;
};

TEST_F(ProgramResources, IconGroup101HoldsOne32By32SixteenColourImage) {
    std::string bytes = resource_bytes(MAKEINTRESOURCEA(APP_ICON_ID), RT_GROUP_ICON);
    ASSERT_EQ(bytes.size(), sizeof(icon_group));
    icon_group group;
    std::memcpy(&group, bytes.data(), sizeof group);
    EXPECT_EQ(group.type, 1);
    ASSERT_EQ(group.count, 1);
    EXPECT_EQ(group.entries[0].width, 32);
    EXPECT_EQ(group.entries[0].height, 32);
    EXPECT_EQ(group.entries[0].color_count, 16);
    EXPECT_EQ(group.entries[0].bit_count, 4);
    std::string image = resource_bytes(MAKEINTRESOURCEA(group.entries[0].id), RT_ICON);
    EXPECT_EQ(image.size(), group.entries[0].bytes_in_resource);
}

TEST_F(ProgramResources, IconGroupAShowsTheSameImage) {
    std::string numbered = resource_bytes(MAKEINTRESOURCEA(APP_ICON_ID), RT_GROUP_ICON);
    std::string named = resource_bytes("A", RT_GROUP_ICON);
    ASSERT_EQ(named.size(), sizeof(icon_group));
    ASSERT_EQ(numbered.size(), sizeof(icon_group));
    icon_group a, one_oh_one;
    std::memcpy(&a, named.data(), sizeof a);
    std::memcpy(&one_oh_one, numbered.data(), sizeof one_oh_one);
    EXPECT_EQ(resource_bytes(MAKEINTRESOURCEA(a.entries[0].id), RT_ICON),
              resource_bytes(MAKEINTRESOURCEA(one_oh_one.entries[0].id), RT_ICON));
}

struct version_text {
    const char* key;
    const char* value;
};

TEST(ProgramVersion, IsOnePointOhPointOhPoint96InUsEnglishWithItsTexts) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(PROGRAM, &ignored);
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(PROGRAM, 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const DWORD ONE_POINT_OH = MAKELONG(0, 1);  // high word first: 1.0
    const DWORD OH_POINT_96 = MAKELONG(96, 0);
    EXPECT_EQ(fixed->dwFileVersionMS, ONE_POINT_OH);
    EXPECT_EQ(fixed->dwFileVersionLS, OH_POINT_96);
    EXPECT_EQ(fixed->dwProductVersionMS, ONE_POINT_OH);
    EXPECT_EQ(fixed->dwProductVersionLS, OH_POINT_96);

    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueA(record.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x409);  // US English
    EXPECT_EQ(translation[1], 1252);

    const version_text TEXTS[] = {{"FileVersion", "1.0.0"},
                                  {"ProductVersion", "1.0"},
                                  {"FileDescription", "KELDA"},
                                  {"ProductName", "KELDA"},
                                  {"OriginalFilename", "KELDA.exe"}};
    for (const version_text& text : TEXTS) {
        std::string key = std::string("\\StringFileInfo\\040904e4\\") + text.key;
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(record.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << key;
        EXPECT_STREQ(value, text.value) << key;
    }
}

const WORD PROCESS_MANIFEST_ID = 1;  // the one Windows reads when it starts a program
const WORD MANIFEST_TYPE = 24;

TEST_F(ProgramResources, ManifestAsksForTheUsersRightsWindowsSevenToElevenAndCurrentControls) {
    std::string manifest = resource_bytes(MAKEINTRESOURCEA(PROCESS_MANIFEST_ID), MAKEINTRESOURCEA(MANIFEST_TYPE));
    ASSERT_FALSE(manifest.empty()) << "no manifest: Windows treats the program as a legacy one";
    const char* const WANTED[] = {
        "<requestedExecutionLevel level=\"asInvoker\"",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
    };
    for (const char* wanted : WANTED)
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    // FLTK 1.3 draws at a fixed pixel size, so Windows must scale the windows.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
}

}  // namespace
