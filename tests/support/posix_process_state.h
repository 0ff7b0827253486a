// What a POSIX test changes in its own process for a while, put back when
// the object goes (or earlier, when asked): its file-size limit, and, run as
// root, its user.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

// A write that would take a file past the limit is cut short there, and the
// next one fails with EFBIG, as on a full disk; SIGXFSZ, which would end the
// process, is ignored meanwhile, as the programs ignore it.
class file_size_limit {
public:
    file_size_limit() = default;
    ~file_size_limit() { lift(); }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

    void set(rlim_t bytes) {
        if (!limited) {
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved_action), 0);
            limited = true;
        }
        rlimit lowered = saved_limit;
        lowered.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }

    void lift() {
        if (!limited)
            return;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        EXPECT_EQ(sigaction(SIGXFSZ, &saved_action, nullptr), 0);
        limited = false;
    }

private:
    bool limited = false;
    rlimit saved_limit = {};
    struct sigaction saved_action = {};
};

// Run as root, the test goes on as an ordinary user, for whom a read-only
// file or folder is what it says; as anyone else it stays who it is.
class ordinary_user {
public:
    ordinary_user() = default;
    ~ordinary_user() { end(); }
    ordinary_user(const ordinary_user&) = delete;
    ordinary_user& operator=(const ordinary_user&) = delete;

    // `folder` becomes the user's, so that the test can still write there.
    void begin(const std::filesystem::path& folder) {
        if (geteuid() != 0 || dropped_root)
            return;
        ASSERT_EQ(chown(folder.c_str(), USER, GROUP), 0);
        ASSERT_EQ(setegid(GROUP), 0);
        ASSERT_EQ(seteuid(USER), 0);
        dropped_root = true;
    }

    void end() {
        if (!dropped_root)
            return;
        EXPECT_EQ(seteuid(0), 0);
        EXPECT_EQ(setegid(0), 0);
        dropped_root = false;
    }

private:
    static const uid_t USER = 65534;
    static const gid_t GROUP = 65534;
    bool dropped_root = false;
};
