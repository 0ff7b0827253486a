// Links on the way to the log: in a world-writable folder (sticky, as /tmp,
// or not) a link is followed only when it belongs to the writer or to the
// folder's owner, so one that another user planted there never leads the
// log into a file of the writer's, nor makes one where it points. A writer's
// own link to a log elsewhere still works, and the writers take turns beside
// the file it leads to. Planting a link as another user needs root.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const uid_t OTHER_USER = 65534;
const gid_t OTHER_GROUP = 65534;
const char VICTIM_TEXT[] = "root's own\n";

struct link_case {
    const char* name;
    mode_t shared_folder_mode;
    // Who owns the shared folder and the link in it.
    uid_t folder_owner;
    uid_t link_owner;
    // The log's path, and where the link at shared/link leads.
    const char* log_path;
    const char* link_target;
    // Followed: the log is written where the link leads. Refused: no tick
    // writes, and nothing where it leads is made or changed.
    bool followed;
    // Where the lines land when followed, or what must stay as it was.
    const char* target_file;
};

void PrintTo(const link_case& row, std::ostream* out) {
    *out << row.name;
}

const link_case LINK_CASES[] = {
    {"PlantedInAStickyFolderToAnotherFile", 01777, 0, OTHER_USER, "shared/link", "../private/victim", false,
     "private/victim"},
    {"PlantedInAStickyFolderLeadingNowhere", 01777, 0, OTHER_USER, "shared/link", "../private/new.log", false,
     "private/new.log"},
    {"PlantedInAWorldWritableFolderWithoutTheStickyBit", 0777, 0, OTHER_USER, "shared/link", "../private/victim", false,
     "private/victim"},
    {"PlantedAsAFolderOnTheWay", 01777, 0, OTHER_USER, "shared/link/kelda.log", "../private", false,
     "private/kelda.log"},
    {"TheWritersOwnInAStickyFolder", 01777, OTHER_USER, 0, "shared/link", "../private/mine.log", true,
     "private/mine.log"},
    {"TheFolderOwnersInAStickyFolder", 01777, OTHER_USER, OTHER_USER, "shared/link", "../private/theirs.log", true,
     "private/theirs.log"},
    {"TheWritersOwnAsAFolderOnTheWay", 01777, OTHER_USER, 0, "shared/link/kelda.log", "../private", true,
     "private/kelda.log"},
};

class LogLinks : public LogTest, public testing::WithParamInterface<link_case> {
protected:
    void SetUp() override {
        LogTest::SetUp();
        if (HasFatalFailure())
            return;
        if (geteuid() != 0)
            GTEST_SKIP() << "a link of another user needs root to make; skipped";
        const link_case& row = GetParam();
        ASSERT_EQ(chmod(".", 0755), 0);
        ASSERT_EQ(mkdir("private", 0700), 0);
        write_file("private/victim", VICTIM_TEXT);
        ASSERT_EQ(chmod("private/victim", 0600), 0);
        ASSERT_EQ(mkdir("shared", 0755), 0);
        ASSERT_EQ(chown("shared", row.folder_owner, OTHER_GROUP), 0);
        ASSERT_EQ(chmod("shared", row.shared_folder_mode), 0);
        ASSERT_EQ(symlink(row.link_target, "shared/link"), 0);
        ASSERT_EQ(lchown("shared/link", row.link_owner, OTHER_GROUP), 0);
        log = log_file{row.log_path};
    }

    static std::set<std::string> names_in(const char* folder) {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename());
        return names;
    }

    static void write_file(const char* path, const std::string& text) {
        std::FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
};

TEST_P(LogLinks, AreFollowedOnlyWhenTheWriterOrTheFolderOwnerMadeThem) {
    const link_case& row = GetParam();
    const bool existed = fs::exists(row.target_file);
    const std::string before = existed ? file_bytes(row.target_file) : "";
    tick(1);
    tick(2);
    if (row.followed) {
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(without_times(file_bytes(row.target_file)), TABLE_HEADER_BYTES + tick_line(1) + tick_line(2));
        EXPECT_EQ(names_in("shared"), std::set<std::string>{"link"});
        EXPECT_EQ(names_in("private"), (std::set<std::string>{"victim", fs::path(row.target_file).filename()}));
        return;
    }
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::planted_link);
    EXPECT_EQ(fs::exists(row.target_file), existed) << "a file was made where the link leads";
    if (existed) {
        EXPECT_EQ(file_bytes(row.target_file), before) << "the file the link leads to was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LogLinks, testing::ValuesIn(LINK_CASES),
                         [](const testing::TestParamInfo<link_case>& info) { return info.param.name; });

}  // namespace
