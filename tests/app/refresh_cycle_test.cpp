#include "app/app.h"
#include "graph/load_history.h"
#include "graph/scale.h"
#include "platform/fake/fake_system.h"
#include "platform/files.h"
#include "proclog/log_file.h"
#include "tests/app/program_test.h"
#include "tests/support/scratch_folder.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// FLTK 1.3's chart offers no getter for its entries. Names in an explicit
// instantiation are exempt from access checks, which lets the tests read
// the private array without touching the widget's class.
using chart_entries_pointer = FL_CHART_ENTRY* Fl_Chart::*;
chart_entries_pointer chart_entries_member();
template <chart_entries_pointer member>
struct chart_entries_access {
    friend chart_entries_pointer chart_entries_member() { return member; }
};
template struct chart_entries_access<&Fl_Chart::entries>;

namespace {

const FL_CHART_ENTRY* chart_entries() {
    return load_chart->*chart_entries_member();
}

const int FIRST_EXPIRY_SAMPLES = 10;

class RefreshCycle : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        monitor_window = make_monitor_window();
        monitor_window->show();
    }
};

std::string label_of(const Fl_Widget* widget) {
    return widget->label() ? widget->label() : "";
}

int log_scans() {
    const std::vector<std::string>& calls = fake_calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "EnumProcesses"));
}

void log_under_name(const char* name) {
    process_name_input->value(name);
    log_switch->value(1);
}

// The log file goes to the current folder; each test that logs gets its own.
class InTemporaryFolder {
public:
    const std::filesystem::path& path() const { return folder.path(); }

private:
    scratch_folder folder{"refresh"};
    inside_folder inside{folder.path()};
};

// ---- The first expiry --------------------------------------------------

TEST_F(RefreshCycle, FirstExpiryTakesTenSamplesLogsOnceAndArmsTheTimer) {
    InTemporaryFolder folder;
    fake_set_loads({41, 42, 43, 44, 45, 46, 47, 48, 49, 60});
    log_under_name("notepad.exe");
    // So long that however late the first expiry runs on a busy machine, the
    // next one is not due in the same pass of the event loop.
    refresh_interval = 60.0;

    // Armed as Start arms it, so that the timer's clock runs as in the program.
    start_refresh_cycle();
    while (fake_load_queries() == 0)
        Fl::wait(1.0);

    EXPECT_EQ(fake_load_queries(), FIRST_EXPIRY_SAMPLES);
    EXPECT_EQ(log_scans(), 1);
    for (int i = 0; i < 190; ++i)
        ASSERT_DOUBLE_EQ(load_history[i], 0.0) << "index " << i;
    for (int i = 190; i < 199; ++i)
        EXPECT_DOUBLE_EQ(load_history[i], i - 190 + 41 - 50.0) << "index " << i;
    EXPECT_DOUBLE_EQ(load_history[199], 10.0);
    EXPECT_EQ(load_chart->size(), 10);
    EXPECT_EQ(history_count, 11);
    EXPECT_DOUBLE_EQ(elapsed_seconds, 0.0);
    EXPECT_TRUE(Fl::has_timeout(refresh_tick));
}

// However many expiries ran by the time the first wait returns (a first one
// that runs late on a busy machine is followed at once), one timer is left.
TEST_F(RefreshCycle, ExpiriesLeaveOneTimerArmed) {
    fake_set_loads({50});
    refresh_interval = 1.0;
    start_refresh_cycle();
    while (fake_load_queries() == 0)
        Fl::wait(1.0);
    const int samples = fake_load_queries();
    ASSERT_GE(samples, FIRST_EXPIRY_SAMPLES);

    // Every pending run is due once the interval has passed; with a far
    // interval for their re-arming, one pass of the event loop runs each of
    // them exactly once, so the samples taken count the pending timers.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    refresh_interval = 60.0;
    Fl::wait(0.0);
    EXPECT_EQ(fake_load_queries(), samples + 1);
}

// An expiry that runs more than an interval late is followed at once, so
// the period catches up instead of drifting. It runs here outside the
// toolkit's timer loop, which on X11 makes up for a late expiry by itself.
TEST_F(RefreshCycle, AnExpiryMoreThanAnIntervalLateIsFollowedAtOnce) {
    fake_set_loads({50});
    refresh_interval = 0.2;
    const auto started = std::chrono::steady_clock::now();
    start_refresh_cycle();
    while (fake_load_queries() == 0)
        Fl::wait(1.0);
    const auto first_seen = std::chrono::steady_clock::now();

    // The pending expiry is due an interval after the first was due
    // (FIRST_TICK_DELAY after the start, however early the toolkit ran it: it
    // runs a timer early by as much as the last one it ran was late, in an
    // earlier test too), or, when the first ran later than that on a busy
    // machine, as soon as it ran. By the end of the sleep it is late by more
    // than an interval.
    const auto in_clock_units = [](double count) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(count));
    };
    const auto pending_due_at_the_latest =
        std::max(started + in_clock_units(FIRST_TICK_DELAY + refresh_interval), first_seen);
    std::this_thread::sleep_until(pending_due_at_the_latest + in_clock_units(refresh_interval + 0.1));
    Fl::remove_timeout(refresh_tick);
    const int samples = fake_load_queries();
    refresh_tick(nullptr);
    Fl::wait(0.0);
    EXPECT_GE(fake_load_queries(), samples + 2);
}

// ---- A log file that cannot be written ---------------------------------

TEST_F(RefreshCycle, AnErrorBoxOpenLongerThanTheIntervalIsNotFollowedAtOnceByAnother) {
    InTemporaryFolder folder;
    std::filesystem::create_directory("kelda.log");  // so the log file cannot be opened
    fake_set_loads({50});
    log_under_name("notepad.exe");
    refresh_interval = 1.0;
    start_refresh_cycle();
    while (fake_load_queries() == 0)
        Fl::wait(1.0);
    // A first expiry that ran late is followed at once, with a box of its own.
    ASSERT_GE(fake_message_boxes().size(), 1u);
    EXPECT_EQ(fake_message_boxes()[0].caption, "Orvane");
    EXPECT_EQ(fake_message_boxes()[0].text, "ERROR! Can't write to log file.");
    EXPECT_EQ(fake_message_boxes()[0].type, MB_ICONERROR);
    // Owned by the monitor window, it stays in front of it and keeps its
    // clicks from the logging switch until it is closed.
    EXPECT_EQ(fake_message_boxes()[0].owner, monitor_window);

    // The user takes longer to close the next box than the interval lasts.
    const int samples = fake_load_queries();
    const size_t boxes = fake_message_boxes().size();
    fake_hold_next_message_box(1.5);
    while (fake_load_queries() == samples)
        Fl::wait(0.05);

    // The next run is a whole interval away, so the events waiting behind
    // the box (a click on the logging switch) are handled first.
    Fl::wait(0.0);
    EXPECT_EQ(fake_load_queries(), samples + 1);
    EXPECT_EQ(fake_message_boxes().size(), boxes + 1);
    EXPECT_TRUE(Fl::has_timeout(refresh_tick));
}

// Another writer of the log (a recorder) has its turn as the tick comes: the
// tick neither waits for it nor shows the box, and its lines come with the
// next tick's.
TEST_F(RefreshCycle, AnotherWritersTurnNeitherHoldsTheTickNorShowsTheBox) {
    InTemporaryFolder folder;
    fake_set_loads({50});
    fake_set_processes({{300, "notepad.exe", 1024 * 1024, FAIL_NOTHING}});
    log_under_name("notepad.exe");
    appending_file other_writer{};
    ASSERT_EQ(open_locked_to_append(LOG_FILE_NAME, 0.0, other_writer), open_result::opened);
    refresh_tick(nullptr);
    EXPECT_TRUE(fake_message_boxes().empty());
    EXPECT_EQ(log_scans(), 1);

    EXPECT_TRUE(unlock_and_close(other_writer));
    refresh_tick(nullptr);
    EXPECT_TRUE(fake_message_boxes().empty());
    std::ifstream log(LOG_FILE_NAME, std::ios::binary);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(log, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << "the header and both ticks' lines";
    EXPECT_NE(lines[3].find("notepad.exe"), std::string::npos);
    EXPECT_NE(lines[4].find("notepad.exe"), std::string::npos);
}

TEST_F(RefreshCycle, LoggingOffTouchesNothing) {
    InTemporaryFolder folder;
    fake_set_loads({50});
    process_name_input->value("notepad.exe");
    refresh_tick(nullptr);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("kelda.log")));

    std::filesystem::create_directory("kelda.log");
    refresh_tick(nullptr);
    EXPECT_TRUE(fake_message_boxes().empty());
    EXPECT_EQ(log_scans(), 0);
}

// The next expiry is due an interval after this one was due, however long
// this one took: here the user takes a while to close the box, though less
// than the interval. Counted from when the tick ended, the next would still
// be half that while away.
TEST_F(RefreshCycle, NextExpiryIsDueAnIntervalAfterTheLastWasDueNotAfterItEnded) {
    InTemporaryFolder folder;
    std::filesystem::create_directory("kelda.log");  // so the log file cannot be opened
    fake_set_loads({50});
    log_under_name("notepad.exe");
    refresh_interval = 2.0;
    const std::chrono::duration<double> first_due(FIRST_TICK_DELAY);
    const std::chrono::duration<double> interval(refresh_interval);
    const std::chrono::milliseconds box_open(600);
    fake_hold_next_message_box(std::chrono::duration<double>(box_open).count());

    const auto armed = std::chrono::steady_clock::now();
    start_refresh_cycle();
    while (fake_load_queries() == 0)
        Fl::wait(1.0);
    ASSERT_GE(fake_message_boxes().size(), 1u);

    // A busy machine may only run more ticks by then, never fewer.
    std::this_thread::sleep_until(armed + first_due + interval + box_open / 2);
    Fl::wait(0.0);
    EXPECT_GT(fake_load_queries(), FIRST_EXPIRY_SAMPLES);
}

// ---- Closing the monitor window ----------------------------------------

int queries_before_close;
int scans_before_close;
// The process ends without unwinding, so its temporary folder goes at exit.
std::filesystem::path folder_at_close;

void report_at_exit() {
    int shown = 0;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        ++shown;
    std::fprintf(stderr, "closing expiry: %d samples, %d log scans, %d windows shown\n",
                 fake_load_queries() - queries_before_close, log_scans() - scans_before_close, shown);
    std::filesystem::remove_all(folder_at_close);
}

TEST_F(RefreshCycle, ClosedMonitorWindowEndsTheProcessAtTheNextExpiryWithoutASample) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InTemporaryFolder folder;
    fake_set_loads({50});
    log_under_name("notepad.exe");
    refresh_tick(nullptr);
    help_window = make_help_window();
    help_window->show();
    // What the window manager's close button sends.
    Fl::handle(FL_CLOSE, monitor_window);
    ASSERT_FALSE(monitor_window->shown());
    ASSERT_TRUE(help_window->shown());

    EXPECT_EXIT(
        {
            folder_at_close = folder.path();
            queries_before_close = fake_load_queries();
            scans_before_close = log_scans();
            std::atexit(report_at_exit);
            refresh_tick(nullptr);
            std::fprintf(stderr, "the expiry returned\n");
            std::_Exit(EXIT_FAILURE);
        },
        ::testing::ExitedWithCode(0), "closing expiry: 0 samples, 0 log scans, 0 windows shown");
}

// ---- Zoom and scale labels ---------------------------------------------

struct ZoomCase {
    const char* name;
    std::vector<DWORD> loads;  // the last one repeats
    double half_range;
    const char* top;
    const char* bottom;
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.name;
}

class RefreshZoom : public RefreshCycle, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(RefreshZoom, BoundsAndLabelsFollowTheSpread) {
    const ZoomCase& c = GetParam();
    fake_set_loads(c.loads);

    refresh_tick(nullptr);
    refresh_tick(nullptr);

    double lower = 0.0;
    double upper = 0.0;
    load_chart->bounds(&lower, &upper);
    EXPECT_DOUBLE_EQ(lower, -c.half_range);
    EXPECT_DOUBLE_EQ(upper, c.half_range);
    EXPECT_EQ(label_of(top_scale_label), c.top);
    EXPECT_EQ(label_of(bottom_scale_label), c.bottom);
}

const ZoomCase ZOOM_CASES[] = {
    {"Steady50", {50}, 50.0, "100 %", "0 %"},
    {"Steady51", {51}, 50.0, "100 %", "0 %"},
    {"Steady52", {52}, 50.0, "100 %", "0 %"},
    {"Steady53", {53}, 3.15, "53 %", "47 %"},
    {"Steady70", {70}, 21.0, "71 %", "29 %"},
    {"Steady30", {30}, 21.0, "71 %", "29 %"},
    {"From48To51", {48, 51}, 2.1, "52 %", "48 %"},
    {"OneSampleOf100", {50, 100, 50}, 52.5, "103 %", "-2 %"},
    {"OneSampleOf0", {50, 0, 50}, 52.5, "103 %", "-2 %"},
    // The bottom value, 50.5 - 51.45, rounds to -1 where a cut toward zero
    // would give 0.
    {"Steady1", {1}, 51.45, "101 %", "-1 %"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefreshZoom, ::testing::ValuesIn(ZOOM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Caption -----------------------------------------------------------

std::string minutes_caption(int minutes) {
    return "System phiysical memory load (last " + std::to_string(minutes) + " minutes):";
}

// Runs the first expiry, then ticks until the next one starts with at
// least `seconds` elapsed, and runs that one.
void tick_until_elapsed(double seconds) {
    refresh_tick(nullptr);
    while (elapsed_seconds < seconds)
        refresh_tick(nullptr);
    refresh_tick(nullptr);
}

struct SpanCase {
    int interval;
    int span;
};

void PrintTo(const SpanCase& c, std::ostream* out) {
    *out << c.interval << " s";
}

class RefreshCaptionSpan : public RefreshCycle, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(RefreshCaptionSpan, NumberOfMinutesStopsAtWhatTwoHundredSamplesCover) {
    const SpanCase& c = GetParam();
    fake_set_loads({50});
    refresh_interval = c.interval;

    tick_until_elapsed((c.span - 1) * 60.0);
    EXPECT_EQ(label_of(caption_label), minutes_caption(c.span - 1));
    while (elapsed_seconds < c.span * 60.0)
        refresh_tick(nullptr);
    refresh_tick(nullptr);
    EXPECT_EQ(label_of(caption_label), minutes_caption(c.span));
    while (elapsed_seconds < (2 * c.span + 2) * 60.0)
        refresh_tick(nullptr);
    refresh_tick(nullptr);
    EXPECT_EQ(label_of(caption_label), minutes_caption(c.span));
}

INSTANTIATE_TEST_SUITE_P(Intervals, RefreshCaptionSpan,
                         ::testing::Values(SpanCase{1, 3}, SpanCase{2, 6}, SpanCase{3, 10}, SpanCase{20, 66},
                                           SpanCase{30, 100}, SpanCase{60, 200}),
                         [](const auto& info) { return std::to_string(info.param.interval) + "s"; });

TEST_F(RefreshCycle, WithTwentySecondsTheEighthExpiryIsTheFirstToCountMinutes) {
    fake_set_loads({50});
    refresh_interval = 20.0;
    for (int expiry = 1; expiry <= 7; ++expiry) {
        refresh_tick(nullptr);
        EXPECT_EQ(label_of(caption_label), ONE_MINUTE_CAPTION) << "expiry " << expiry;
    }
    refresh_tick(nullptr);
    EXPECT_EQ(label_of(caption_label), minutes_caption(2));
}

// ---- The chart ---------------------------------------------------------

// FLTK's chart header speaks of 128 entries a chart; a full history has 200,
// and the chart must show every one of them.
TEST_F(RefreshCycle, ChartShowsTheNewestSamplesOldestFirstAfterEveryTickOfAFullHistory) {
    std::vector<DWORD> loads;
    for (DWORD i = 0; i < 230; ++i)
        loads.push_back(i * 37 % 101);
    fake_set_loads(loads);

    refresh_tick(nullptr);
    int samples = FIRST_EXPIRY_SAMPLES;
    while (samples <= static_cast<int>(loads.size())) {
        int shown = std::min(samples, HISTORY_SIZE);
        ASSERT_EQ(load_chart->size(), shown) << "after " << samples << " samples";
        const FL_CHART_ENTRY* entries = chart_entries();
        for (int j = 0; j < shown; ++j) {
            ASSERT_EQ(entries[j].val, static_cast<float>(loads[samples - shown + j]) - 50.0f)
                << "entry " << j << " after " << samples << " samples";
            ASSERT_EQ(entries[j].col, static_cast<unsigned>(FL_BLUE));
            ASSERT_STREQ(entries[j].str, "");
        }
        refresh_tick(nullptr);
        ++samples;
    }
    EXPECT_EQ(load_chart->size(), HISTORY_SIZE);
    EXPECT_EQ(history_count, HISTORY_SIZE);
}

}  // namespace
