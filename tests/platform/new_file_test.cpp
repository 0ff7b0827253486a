// A new file is made only where nothing has the name: whatever is there is
// neither opened, nor followed, nor changed, and nothing waits on it.
#include "platform/files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An open that waits on a FIFO would hold the test for ever; the alarm ends
// it as a failure instead.
const unsigned WATCHDOG_SECONDS = 20;
// Content written before each call. Afterwards the tests check that it is unchanged, so a
// truncation or a write through a link would show. Its sizeof, less the terminator, is also the
// byte count expected in a newly made file.
const char EARLIER_TEXT[] = "here before\n";

// One kind of thing placed at the new file's name. make gets that name and a separate regular file
// that links may point at.
struct existing_thing {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& other_file);
};

// Lets gtest name a parameter by its title in test output instead of dumping its bytes.
void PrintTo(const existing_thing& thing, std::ostream* out) {
    *out << thing.name;
}

void make_file(const fs::path& at, const fs::path&) {
    std::ofstream(at, std::ios::binary) << EARLIER_TEXT;
}
// An ASSERT here only returns from this helper, so the test checks HasFatalFailure itself before
// going on.
void make_fifo(const fs::path& at, const fs::path&) {
    ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
}
void make_link_to_file(const fs::path& at, const fs::path& other_file) {
    fs::create_symlink(other_file, at);
}
// The link points at a name that does not exist. Following it would create nothing-yet, which the
// test checks is still absent.
void make_dangling_link(const fs::path& at, const fs::path& other_file) {
    fs::create_symlink(other_file.parent_path() / "nothing-yet", at);
}
void make_folder(const fs::path& at, const fs::path&) {
    fs::create_directory(at);
}

const existing_thing EXISTING[] = {
    {"File", make_file},
    {"Fifo", make_fifo},
    {"LinkToAFile", make_link_to_file},
    {"DanglingLink", make_dangling_link},
    {"Folder", make_folder},
};

class NewFileFolder : public testing::Test {
protected:
    // By default the alarm's signal ends the process, so an open that blocks becomes a failure
    // instead of a hang. TearDown cancels it with alarm(0).
    void SetUp() override { alarm(WATCHDOG_SECONDS); }
    void TearDown() override { alarm(0); }
    scratch_folder scratch{"new-file"};
    const fs::path folder = scratch.path();
};

class NewFile : public NewFileFolder, public testing::WithParamInterface<existing_thing> {};

TEST_P(NewFile, IsRefusedWhereAnythingHasTheName) {
    const fs::path other_file = folder / "other";
    std::ofstream(other_file, std::ios::binary) << EARLIER_TEXT;
    const fs::path at = folder / "new";
    GetParam().make(at, other_file);
    ASSERT_FALSE(HasFatalFailure());
    // symlink_status looks at the name itself and not at a link's target, so a link is recorded as
    // a link.
    const fs::file_type before = fs::symlink_status(at).type();

    // errno is cleared so that an EEXIST left over from earlier cannot pass the check.
    errno = 0;
    std::FILE* file = create_new_file(at.c_str());
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(errno, EEXIST);
    if (file != nullptr)
        std::fclose(file);
    EXPECT_EQ(fs::symlink_status(at).type(), before);
    std::ifstream other(other_file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), EARLIER_TEXT);
    EXPECT_FALSE(fs::exists(folder / "nothing-yet"));
}

INSTANTIATE_TEST_SUITE_P(Existing, NewFile, testing::ValuesIn(EXISTING),
                         [](const testing::TestParamInfo<existing_thing>& info) { return info.param.name; });

TEST_F(NewFileFolder, IsMadeEmptyWithTheUsualPermissions) {
    // A fixed umask makes the expected mode certain: 0666 & ~022 gives 0644. The old mask is put
    // back at once.
    const mode_t mask = umask(022);
    std::FILE* file = create_new_file((folder / "new").c_str());
    umask(mask);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs(EARLIER_TEXT, file), 0);
    EXPECT_EQ(std::fclose(file), 0);
    struct stat status = {};
    ASSERT_EQ(stat((folder / "new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "readable by the node exporter's user, as fopen made it";
    // sizeof counts the terminator, so 13 less one gives the 12 bytes written by fputs.
    EXPECT_EQ(fs::file_size(folder / "new"), sizeof EARLIER_TEXT - 1);
}

}  // namespace
