/*
 * Checks parse_command_line against two tables of command lines. Each good case gives the command
 * variant and options the words must yield, and each bad case gives part of the error text they
 * must produce. Every word list becomes a null-terminated argv, as main receives it. The good test
 * compares the variant's index, then visits the expected alternative and compares it field by
 * field through the overloaded expect_same. The bad test requires only a failed parse and an error
 * containing the given part.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// As main is given them: the program's name, the words, and a null pointer
// after the last, where mingw-w64's getopt_long looks for the value of a
// long option that ends the list.
std::vector<const char*> arguments_of(const std::vector<std::string>& words) {
    // The program's name fills argv[0], so the words start at index 1. The c_str pointers point
    // into words, which must outlive argv; GetParam().words lasts the whole test.
    std::vector<const char*> argv = {"kelda-log"};
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return argv;
}

int argument_count(const std::vector<const char*>& argv) {
    // The trailing null is not counted: for {"plot"}, argv holds "kelda-log", "plot" and null, so
    // the count is 2.
    return static_cast<int>(argv.size()) - 1;
}

// The title also becomes the instantiated test's name, so it must be unique and made only of
// letters, digits and underscores.
struct good_case {
    const char* title;
    std::vector<std::string> words;
    command_line expected;
};

// Printing only the title keeps gtest's failure message short; the words are in the table under
// that name.
void PrintTo(const good_case& c, std::ostream* out) {
    *out << c.title;
}

// Fills every record_options field. tab chooses tab-separated output over the table, and the cases
// pass "" for a log or metrics path that is not to be written.
record_options record(const char* name, int interval, bool tab, long count, const char* log, const char* prom) {
    record_options expected;
    expected.process_names = {name};
    expected.interval_seconds = interval;
    expected.format = tab ? log_format::tab_separated : log_format::table;
    expected.tick_count = count;
    expected.log_path = log;
    expected.prometheus_path = prom;
    return expected;
}

record_options record_names(std::vector<std::string> names, const char* log, const char* prom) {
    // Starts from the parser's defaults as RecordWithDefaults shows them (interval 20, count 0),
    // then replaces the one name with a list, for cases with several names or none of the default
    // files.
    record_options expected = record("", 20, false, 0, log, prom);
    expected.process_names = std::move(names);
    return expected;
}

plot_options plot(const char* log, const char* svg, bool totals = false) {
    plot_options expected;
    expected.log_path = log;
    expected.svg_path = svg;
    expected.totals = totals;
    return expected;
}

// The defaults match a report with no options: the default warm-up, table output and neither
// failure limit set.
report_options report(std::vector<std::string> logs, long long warm_up = DEFAULT_WARM_UP_SECONDS,
                      bool tab_separated = false, std::optional<uint64_t> fail_over = std::nullopt,
                      std::optional<double> fail_growth = std::nullopt) {
    report_options expected;
    expected.log_paths = std::move(logs);
    expected.warm_up_seconds = warm_up;
    expected.tab_separated = tab_separated;
    expected.fail_over_kilobytes = fail_over;
    expected.fail_growth_kilobytes_per_hour = fail_growth;
    return expected;
}

// Each field gets its own EXPECT_EQ, so a failure names the field that differs.
void expect_same(const record_options& parsed, const record_options& expected) {
    EXPECT_EQ(parsed.process_names, expected.process_names);
    EXPECT_EQ(parsed.interval_seconds, expected.interval_seconds);
    EXPECT_EQ(parsed.format, expected.format);
    EXPECT_EQ(parsed.tick_count, expected.tick_count);
    EXPECT_EQ(parsed.log_path, expected.log_path);
    EXPECT_EQ(parsed.prometheus_path, expected.prometheus_path);
}

void expect_same(const plot_options& parsed, const plot_options& expected) {
    EXPECT_EQ(parsed.log_path, expected.log_path);
    EXPECT_EQ(parsed.svg_path, expected.svg_path);
    EXPECT_EQ(parsed.totals, expected.totals);
}

void expect_same(const report_options& parsed, const report_options& expected) {
    EXPECT_EQ(parsed.log_paths, expected.log_paths);
    EXPECT_EQ(parsed.warm_up_seconds, expected.warm_up_seconds);
    EXPECT_EQ(parsed.tab_separated, expected.tab_separated);
    EXPECT_EQ(parsed.fail_over_kilobytes, expected.fail_over_kilobytes);
    EXPECT_EQ(parsed.fail_growth_kilobytes_per_hour, expected.fail_growth_kilobytes_per_hour);
}

// The help and the version requests hold nothing but which they are.
void expect_same(help_request, help_request) {}
void expect_same(version_request, version_request) {}

class GoodArguments : public testing::TestWithParam<good_case> {};

TEST_P(GoodArguments, AreReadIntoTheCommand) {
    std::vector<const char*> argv = arguments_of(GetParam().words);
    command_line parsed;
    std::string error;
    // The parser's error text is printed when the parse fails.
    ASSERT_TRUE(parse_command_line(argument_count(argv), argv.data(), parsed, error)) << error;
    const command_line& expected = GetParam().expected;
    // The index must match before visiting: std::get on the wrong alternative would throw
    // bad_variant_access, so ASSERT stops the test first.
    ASSERT_EQ(parsed.index(), expected.index());
    std::visit(
        [&](const auto& expected_options) {
            // std::decay_t strips const& from the deduced type to name the expected alternative,
            // and overload resolution then picks the matching expect_same.
            expect_same(std::get<std::decay_t<decltype(expected_options)>>(parsed), expected_options);
        },
        expected);
    // A successful parse leaves the error string empty.
    EXPECT_TRUE(error.empty());
}

// Sizes are in KB and rates in KB an hour. "2GB" gives 2*1024*1024, "50MB/h" gives 51200, and
// "1GB/d" gives 1048576/24, about 43690.67. 17179869183 is 2^34 - 1, and a TB is 2^30 KB, so
// 17179869183TB is 2^64 - 2^30 KB, the largest whole number of TB under 2^64. Duplicate record
// names collapse, keeping first-seen order. A plot's picture takes the log's name with ".log"
// swapped for ".svg", or ".svg" appended otherwise.
const good_case GOOD_CASES[] = {
    {"RecordWithDefaults", {"record", "My Tool"}, record("My Tool", 20, false, 0, "kelda.log", "")},
    {"RecordWithEveryOption",
     {"record", "-i", "5", "--tab", "-n", "3", "-o", "out/x.log", "--prometheus", "m.prom", "calc.exe"},
     record("calc.exe", 5, true, 3, "out/x.log", "m.prom")},
    {"RecordWithEveryLongOption",
     {"record", "--interval", "5", "--tab", "--count", "3", "--output", "out/x.log", "--prometheus", "m.prom",
      "calc.exe"},
     record("calc.exe", 5, true, 3, "out/x.log", "m.prom")},
    {"ValuesJoinedToTheirOptions",
     {"record", "calc.exe", "-i7", "--count=2", "--output=o.log"},
     record("calc.exe", 7, false, 2, "o.log", "")},
    {"OptionsAfterTheName", {"record", "calc.exe", "-n", "1"}, record("calc.exe", 20, false, 1, "kelda.log", "")},
    {"IntervalAtItsBounds", {"record", "a", "-i", "1", "-i", "60"}, record("a", 60, false, 0, "kelda.log", "")},
    {"NameThatLooksLikeAnOptionAfterDashes", {"record", "--", "-x"}, record("-x", 20, false, 0, "kelda.log", "")},
    {"DashAloneIsAName", {"record", "-"}, record("-", 20, false, 0, "kelda.log", "")},
    {"EmptyNameAsTheWindowAllows", {"record", ""}, record("", 20, false, 0, "kelda.log", "")},
    {"FileNamedLikeAnOption", {"record", "a", "-o", "-n"}, record("a", 20, false, 0, "-n", "")},
    {"SeveralNames",
     {"record", "nginx", "-n", "3", "php-fpm"},
     [] {
         // The count is set after the helper, which always passes 0.
         record_options expected = record_names({"nginx", "php-fpm"}, "kelda.log", "");
         expected.tick_count = 3;
         return expected;
     }()},
    {"SameNameTwiceIsOne", {"record", "a", "b", "a"}, record_names({"a", "b"}, "kelda.log", "")},
    {"MetricsAloneWriteNoLog", {"record", "a", "--prometheus", "m.prom"}, record_names({"a"}, "", "m.prom")},
    {"MetricsAndANamedLog",
     {"record", "a", "--prometheus", "m.prom", "-o", "kelda.log"},
     record_names({"a"}, "kelda.log", "m.prom")},
    {"PlotWithDefaults", {"plot"}, plot("kelda.log", "kelda.svg")},
    {"PlotNamesItsPictureAfterTheLog", {"plot", "runs/server.log"}, plot("runs/server.log", "runs/server.svg")},
    {"PlotOfAFileWithoutLogExtension", {"plot", "memory.txt"}, plot("memory.txt", "memory.txt.svg")},
    {"PlotToAChosenPicture", {"plot", "-o", "a.svg", "x.log"}, plot("x.log", "a.svg")},
    {"PlotToAPictureByLongOption", {"plot", "x.log", "--output", "a.svg"}, plot("x.log", "a.svg")},
    {"PlotWithTotals", {"plot", "--total", "x.log"}, plot("x.log", "x.svg", true)},
    {"ReportWithDefaults", {"report"}, report({"kelda.log"})},
    {"ReportOfSeveralLogs", {"report", "old.log", "kelda.log"}, report({"old.log", "kelda.log"})},
    {"ReportWithEveryOption",
     {"report", "--warm-up", "90s", "--tsv", "--fail-over", "2GB", "--fail-growth", "50MB/h", "x.log"},
     report({"x.log"}, 90, true, 2 * 1024 * 1024, 50 * 1024.0)},
    {"ReportWithValuesJoined",
     {"report", "x.log", "--warm-up=0", "--fail-growth=1GB/d"},
     report({"x.log"}, 0, false, std::nullopt, 1024 * 1024 / 24.0)},
    {"ReportLargestLimitsInRange",
     {"report", "--fail-over", "17179869183TB", "--fail-growth", "17179869183TB/h", "x.log"},
     report({"x.log"}, DEFAULT_WARM_UP_SECONDS, false, 17179869183ull << 30, 17179869183.0 * (1 << 30))},
    {"ReportOfALogNamedLikeAnOption", {"report", "--", "-x.log"}, report({"-x.log"})},
    {"LongHelp", {"--help"}, help_request{}},
    {"ShortHelp", {"-h"}, help_request{}},
    {"WindowsHelp", {"/?"}, help_request{}},
    {"Version", {"--version"}, version_request{}},
};

// Each instance is named after its case's title, so a failure reads as
// CommandLine/GoodArguments.AreReadIntoTheCommand/<title>.
INSTANTIATE_TEST_SUITE_P(CommandLine, GoodArguments, testing::ValuesIn(GOOD_CASES),
                         [](const testing::TestParamInfo<good_case>& info) { return info.param.title; });

struct bad_case {
    const char* title;
    std::vector<std::string> words;
    // A piece of the message, found by substring search, so the rest of the wording may change
    // freely.
    const char* error_part;
};

void PrintTo(const bad_case& c, std::ostream* out) {
    *out << c.title;
}

class BadArguments : public testing::TestWithParam<bad_case> {};

TEST_P(BadArguments, AreRefusedWithTheReason) {
    std::vector<const char*> argv = arguments_of(GetParam().words);
    command_line parsed;
    std::string error;
    // EXPECT rather than ASSERT: if the parse wrongly succeeds, the error stays empty and the
    // search below fails too, reporting both.
    EXPECT_FALSE(parse_command_line(argument_count(argv), argv.data(), parsed, error));
    EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
}

// The interval accepts only plain digits from 1 to 60, so zero, 61, a sign, a blank, a fraction
// and an empty value are all refused. 17179869184TB is 2^34 TB, exactly 2^64 KB, one TB past the
// largest size accepted. A missing value is reported as needing a value, while an empty file name
// is reported as needing a file name.
const bad_case BAD_CASES[] = {
    {"Nothing", {}, "no command"},
    {"UnknownCommand", {"graph"}, "unknown command \"graph\""},
    {"RecordWithoutName", {"record", "-n", "2"}, "needs the name"},
    {"IntervalZero", {"record", "a", "-i", "0"}, "from 1 to 60, not \"0\""},
    {"IntervalAboveTheSlider", {"record", "a", "-i", "61"}, "not \"61\""},
    {"IntervalWithFraction", {"record", "a", "-i", "1.5"}, "not \"1.5\""},
    {"IntervalWithSign", {"record", "a", "-i", "+5"}, "not \"+5\""},
    {"IntervalWithBlank", {"record", "a", "-i", " 5"}, "not \" 5\""},
    {"IntervalEmpty", {"record", "a", "-i", ""}, "not \"\""},
    {"IntervalMissing", {"record", "a", "-i"}, "-i needs a value"},
    {"LongIntervalMissing", {"record", "a", "--interval"}, "--interval needs a value"},
    {"LongIntervalWithSign", {"record", "a", "--interval=-5"}, "not \"-5\""},
    {"CountZero", {"record", "a", "-n", "0"}, "not \"0\""},
    {"CountNegative", {"record", "a", "-n", "-1"}, "not \"-1\""},
    {"CountBeyondLong", {"record", "a", "-n", "99999999999999999999"}, "not \"99999999999999999999\""},
    {"CountMissing", {"record", "a", "-n"}, "-n needs a value"},
    {"LogNameEmpty", {"record", "a", "-o", ""}, "-o needs a file name"},
    {"LongLogNameEmpty", {"record", "a", "--output="}, "--output needs a file name"},
    {"TabWithAValue", {"record", "a", "--tab=yes"}, "--tab takes no value"},
    {"MetricsNameMissing", {"record", "a", "--prometheus"}, "--prometheus needs a value"},
    {"MetricsNameEmpty", {"record", "a", "--prometheus", ""}, "--prometheus needs a file name"},
    {"UnknownRecordOption", {"record", "a", "--intervals", "5"}, "unknown option --intervals"},
    {"UnknownShortOption", {"record", "a", "-x"}, "unknown option -x"},
    {"PlotTakesNoTab", {"plot", "--tab"}, "unknown option --tab"},
    {"PlotOfTwoLogs", {"plot", "a.log", "b.log"}, "\"b.log\" is a second"},
    {"PlotOfEmptyName", {"plot", ""}, "the log file's name is empty"},
    {"PlotPictureMissing", {"plot", "-o"}, "-o needs a value"},
    {"HelpWithMore", {"--help", "record"}, "--help takes nothing"},
    {"WindowsHelpWithMore", {"/?", "report"}, "/? takes nothing"},
    {"VersionWithMore", {"--version", "plot"}, "--version takes nothing"},
    {"ReportWarmUpInAUnitItDoesNotKnow", {"report", "--warm-up", "5y"}, "not \"5y\""},
    {"ReportWarmUpMissing", {"report", "--warm-up"}, "--warm-up needs a value"},
    {"ReportSizeWithoutNumber", {"report", "--fail-over", "MB"}, "--fail-over needs a size such as 500MB"},
    {"ReportRateWithoutTime", {"report", "--fail-growth=50MB"}, "--fail-growth needs a rate such as 50MB/h"},
    {"ReportSizeOfTwoToTheSixtyFourKilobytes",
     {"report", "--fail-over", "17179869184TB"},
     "--fail-over needs a size such as 500MB or 2GB, less than 2^64 KB, not \"17179869184TB\""},
    {"ReportRateBeyondTwoToTheSixtyFourKilobytesAnHour",
     {"report", "--fail-growth", "99999999999TB/h"},
     "less than 2^64 KB/h, not \"99999999999TB/h\""},
    {"ReportWarmUpBeyondACentury", {"report", "--warm-up", "36601d"}, "at most 100 years, not \"36601d\""},
    {"ReportTsvWithAValue", {"report", "--tsv=yes"}, "--tsv takes no value"},
    {"ReportTakesNoTotal", {"report", "--total"}, "unknown option --total"},
    {"ReportOfEmptyName", {"report", ""}, "a log file's name is empty"},
};

// Shares the CommandLine prefix with the good cases; the different fixture class keeps the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(CommandLine, BadArguments, testing::ValuesIn(BAD_CASES),
                         [](const testing::TestParamInfo<bad_case>& info) { return info.param.title; });

}  // namespace
