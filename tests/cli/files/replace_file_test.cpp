// Renewing a file that readers pick up: whatever stands at the name a fixed
// temporary copy once had (a FIFO, a link to another file) is left alone and
// never waited on; two programs renewing one file never tear it; a failed
// renewal leaves the file as it was and no copy behind; a name another copy
// holds is passed over; and a folder link that another user planted
// in a world-writable folder on the way is not followed.
#include "cli/files/replace_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A write that waits on a FIFO would hold the test for ever; the alarm ends
// it as a failure instead.
const unsigned WATCHDOG_SECONDS = 20;
const char TEXT[] = "kelda_memory_load_percent 37\n";
const char VICTIM_TEXT[] = "not to be overwritten\n";
const char OLD_TEXT[] = "kelda_memory_load_percent 36\n";

class ReplaceFile : public testing::Test {
protected:
    void SetUp() override {
        scratch.emplace("replace");
        folder = scratch->path();
        target = (folder / "kelda.prom").string();
        alarm(WATCHDOG_SECONDS);
    }
    void TearDown() override {
        alarm(0);
        scratch.reset();
    }

    std::set<std::string> names_in_folder() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::optional<scratch_folder> scratch;
    fs::path folder;
    std::string target;
};

struct planted_thing {
    const char* name;
    void (*plant)(const std::string& at, const fs::path& victim);
};

void PrintTo(const planted_thing& thing, std::ostream* out) {
    *out << thing.name;
}

void plant_fifo(const std::string& at, const fs::path&) {
    ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
}
void plant_link_to_victim(const std::string& at, const fs::path& victim) {
    fs::create_symlink(victim, at);
}
void plant_dangling_link(const std::string& at, const fs::path& victim) {
    fs::create_symlink(victim.parent_path() / "made-by-the-link", at);
}

const planted_thing PLANTED[] = {
    {"Fifo", plant_fifo},
    {"LinkToAnotherFile", plant_link_to_victim},
    {"DanglingLink", plant_dangling_link},
};

class ReplaceFileBeside : public ReplaceFile, public testing::WithParamInterface<planted_thing> {};

// At the name the copy used to have: the renewal goes on as if it were not
// there, and it is still there, as it was, afterwards.
TEST_P(ReplaceFileBeside, LeavesWhatStandsAtTheOldTemporaryNameAlone) {
    const fs::path victim = folder / "victim";
    {
        std::ofstream out(victim, std::ios::binary);
        out << VICTIM_TEXT;
    }
    const std::string old_temporary = target + ".tmp";
    GetParam().plant(old_temporary, victim);
    ASSERT_FALSE(HasFatalFailure());
    const fs::file_status planted = fs::symlink_status(old_temporary);

    EXPECT_TRUE(replace_file(target, TEXT));
    EXPECT_EQ(file_bytes(target), TEXT);
    EXPECT_EQ(file_bytes(victim), VICTIM_TEXT);
    EXPECT_EQ(fs::symlink_status(old_temporary).type(), planted.type());
    EXPECT_EQ(names_in_folder(), (std::set<std::string>{"kelda.prom", "kelda.prom.tmp", "victim"}));
}

INSTANTIATE_TEST_SUITE_P(Planted, ReplaceFileBeside, testing::ValuesIn(PLANTED),
                         [](const testing::TestParamInfo<planted_thing>& info) { return info.param.name; });

// What makes a renewal fail; whatever stood at the name stays as it was.
struct failed_renewal {
    const char* name;
    void (*prepare)(const std::string& target, file_size_limit& limit);
};

void PrintTo(const failed_renewal& renewal, std::ostream* out) {
    *out << renewal.name;
}

// A folder with something in it cannot be replaced by a file.
void folder_at_the_name(const std::string& target, file_size_limit&) {
    fs::create_directories(fs::path(target) / "inside");
}
// The copy is cut short: renamed into place, it would replace the whole file
// with a piece.
void copy_cut_short(const std::string& target, file_size_limit& limit) {
    std::ofstream(target, std::ios::binary) << OLD_TEXT;
    limit.set(sizeof TEXT / 2);
}

const failed_renewal FAILED_RENEWALS[] = {
    {"FolderAtTheName", folder_at_the_name},
    {"CopyCutShortByTheFileSizeLimit", copy_cut_short},
};

class ReplaceFileFailing : public ReplaceFile, public testing::WithParamInterface<failed_renewal> {};

TEST_P(ReplaceFileFailing, LeavesTheFileAsItWasAndNoCopyBehind) {
    file_size_limit limit;
    GetParam().prepare(target, limit);
    ASSERT_FALSE(HasFatalFailure());
    const fs::file_type type = fs::symlink_status(target).type();
    const std::string bytes = type == fs::file_type::regular ? file_bytes(target) : "";
    errno = 0;
    const bool replaced = replace_file(target, TEXT);
    const int error = errno;
    // Before anything is printed: the limit holds for every file written.
    limit.lift();
    EXPECT_FALSE(replaced);
    EXPECT_NE(error, 0);
    EXPECT_EQ(fs::symlink_status(target).type(), type);
    if (type == fs::file_type::regular) {
        EXPECT_EQ(file_bytes(target), bytes);
    }
    EXPECT_EQ(names_in_folder(), std::set<std::string>{"kelda.prom"});
}

INSTANTIATE_TEST_SUITE_P(Failures, ReplaceFileFailing, testing::ValuesIn(FAILED_RENEWALS),
                         [](const testing::TestParamInfo<failed_renewal>& info) { return info.param.name; });

// A writer forked from this one draws the same names for its copies: its
// copy takes the very name this one tries first, which this one passes over
// for the next.
TEST_F(ReplaceFile, PassesOverANameThatAnotherCopyHolds) {
    // The names are drawn from here on, in this process and in the child.
    ASSERT_TRUE(replace_file(target, OLD_TEXT));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string taken;
        std::FILE* copy = create_temporary_beside(target, taken);
        _exit(copy != nullptr && std::fclose(copy) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child made no copy";
    std::set<std::string> names = names_in_folder();
    ASSERT_EQ(names.size(), 2u);
    names.erase("kelda.prom");
    const std::string childs_copy = *names.begin();

    EXPECT_TRUE(replace_file(target, TEXT));
    EXPECT_EQ(file_bytes(target), TEXT);
    EXPECT_EQ(names_in_folder(), (std::set<std::string>{"kelda.prom", childs_copy}));
    EXPECT_EQ(file_bytes(folder / childs_copy), "");
}

// As root, through shared/link/kelda.prom, where shared is sticky and
// world-writable like /tmp and the link leads to a folder of root's own.
TEST_F(ReplaceFile, FollowsAFolderLinkOnTheWayOnlyWhenItIsTheWritersOwn) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to make; skipped";
    const uid_t other_user = 65534;
    fs::create_directory(folder / "private");
    fs::create_directory(folder / "shared");
    fs::permissions(folder / "shared", fs::perms::all | fs::perms::sticky_bit);
    const fs::path link = folder / "shared" / "link";
    fs::create_symlink("../private", link);
    const std::string through_link = (link / "kelda.prom").string();

    ASSERT_EQ(lchown(link.c_str(), other_user, other_user), 0);
    errno = 0;
    EXPECT_FALSE(replace_file(through_link, TEXT));
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(fs::is_empty(folder / "private")) << "a file was made where the planted link leads";

    ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
    EXPECT_TRUE(replace_file(through_link, TEXT));
    EXPECT_EQ(file_bytes(folder / "private" / "kelda.prom"), TEXT);
}

// Two recorders publishing to one metrics file: every reading of it is one
// whole text or the other.
TEST_F(ReplaceFile, TwoWritersNeverTearTheFile) {
    const int renewals = 300;
    const size_t text_size = 64 * 1024;
    const std::string texts[] = {std::string(text_size, 'a'), std::string(text_size, 'b')};
    ASSERT_TRUE(replace_file(target, texts[0]));
    pid_t writers[2];
    for (int k = 0; k < 2; ++k) {
        writers[k] = fork();
        ASSERT_GE(writers[k], 0);
        if (writers[k] == 0) {
            bool all = true;
            for (int n = 0; n < renewals; ++n)
                all = replace_file(target, texts[k]) && all;
            _exit(all ? 0 : 1);
        }
    }
    int torn = 0;
    int readings = 0;
    int finished = 0;
    bool renewed = true;
    bool done[2] = {false, false};
    while (finished < 2) {
        const std::string read = file_bytes(target);
        ++readings;
        torn += read != texts[0] && read != texts[1];
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            if (!done[k] && waitpid(writers[k], &status, WNOHANG) == writers[k]) {
                done[k] = true;
                ++finished;
                renewed = renewed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
        }
    }
    EXPECT_TRUE(renewed) << "a writer failed to renew the file";
    EXPECT_EQ(torn, 0) << "of " << readings << " readings";
    EXPECT_EQ(names_in_folder(), std::set<std::string>{"kelda.prom"});
}

}  // namespace
