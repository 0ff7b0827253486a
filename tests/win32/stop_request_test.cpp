// The stop request of kelda-log against the real system: Ctrl+C sent to the
// test's own console reaches the program's handler, which takes it and only
// records it, so the program runs on and finds the request at its next wait.
// Wine passes Ctrl+C alone: Ctrl+Break and the console's closing cannot be
// sent there.
#include "platform/stop_requests.h"
#include "platform/win32_api.h"

#include <gtest/gtest.h>

namespace {

const double LONGEST_WAIT_SECONDS = 10.0;
// Time for a handler that wrongly passed the event on to be reached.
const DWORD PASSED_ON_GRACE_MS = 200;

// Installed before the program's handler, so the system calls it only when
// the program's handler has passed an event on; the system's own handler,
// next in line, would end the process.
int events_passed_on = 0;
BOOL WINAPI count_passed_on(DWORD) {
    ++events_passed_on;
    return TRUE;
}

class StopRequest : public testing::Test {
protected:
    void SetUp() override {
        // A console of its own: under wine, a program started without a
        // terminal has one that carries no events.
        (void)FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        events_passed_on = 0;
        ASSERT_TRUE(SetConsoleCtrlHandler(count_passed_on, TRUE));
        hold_stop_requests();
    }

    void TearDown() override {
        (void)SetConsoleCtrlHandler(count_passed_on, FALSE);
        (void)FreeConsole();
    }
};

TEST_F(StopRequest, WithoutOneTheWaitRunsOutAndSaysSo) {
    EXPECT_FALSE(wait_for_stop_request(0.1));
}

TEST_F(StopRequest, CtrlCEndsTheWaitIsTakenByTheProgramAndStaysUntilTheEnd) {
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    EXPECT_TRUE(wait_for_stop_request(LONGEST_WAIT_SECONDS));
    Sleep(PASSED_ON_GRACE_MS);
    EXPECT_EQ(events_passed_on, 0) << "the handler passed Ctrl+C on, and the system would end the program";
    // A request found once is not used up: a later wait finds it at once.
    EXPECT_TRUE(wait_for_stop_request(0.0));
}

}  // namespace
