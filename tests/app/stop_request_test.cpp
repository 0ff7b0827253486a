// A request to stop from outside (SIGINT, SIGTERM or SIGHUP on Linux, the end
// of the session on Windows) ends the program as Quit does: the event loop
// takes it between events, every window is hidden, and the loop returns 0.
// Before the toolkit's headers, whose X11 part defines None.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/find_widget.h"
#include "tests/app/started_program.h"

#include <FL/Fl.H>

namespace {

using StopRequest = StartedProgram;

TEST_F(StopRequest, HidesEveryWindowAndTheLoopReturnsZero) {
    show_help_cb(nullptr, nullptr);
    show_info_cb(nullptr, nullptr);
    ASSERT_EQ(shown_window_count(), 3);

    ASSERT_TRUE(fake_request_window_stop()) << "start-up asked for no stop requests";
    EXPECT_EQ(shown_window_count(), 0);
    EXPECT_EQ(Fl::run(), 0);
}

}  // namespace
