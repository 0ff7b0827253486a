// Student's t tails and critical values against closed forms: with one
// degree of freedom it is Cauchy's distribution, with two its tail is
// algebraic, and with very many it is the normal's and the first term of
// the expansion in 1 / degrees.
#include "cli/report/student_t.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double PI = 3.141592653589793;

double normal_and_first_term(double z, double degrees) {
    const double density = std::exp(-z * z / 2) / std::sqrt(2 * PI);
    return std::erfc(z / std::sqrt(2.0)) / 2 + density * (z * z * z + z) / (4 * degrees);
}

struct tail_case {
    const char* title;
    double t;
    double degrees;
    double tail;
};

void PrintTo(const tail_case& c, std::ostream* out) {
    *out << c.title;
}

class Tails : public testing::TestWithParam<tail_case> {};

TEST_P(Tails, MatchTheClosedForm) {
    const tail_case& c = GetParam();
    EXPECT_NEAR(student_t_upper_tail(c.t, c.degrees), c.tail, 1e-7 * c.tail);
}

const tail_case TAIL_CASES[] = {
    {"CauchyAtOne", 1, 1, 0.25},
    {"CauchyBelowZero", -1, 1, 0.75},
    {"CauchyFarOut", 1000, 1, 0.5 - std::atan(1000.0) / PI},
    {"TwoDegreesAtTwo", 2, 2, 0.5 - 2 / (2 * std::sqrt(6.0))},
    {"TwoDegreesFarOut", 1000, 2, 0.5 - 1000 / (2 * std::sqrt(1000002.0))},
    {"ManyDegreesAreNearlyNormal", 5, 1e6, normal_and_first_term(5, 1e6)},
};

INSTANTIATE_TEST_SUITE_P(StudentT, Tails, testing::ValuesIn(TAIL_CASES),
                         [](const testing::TestParamInfo<tail_case>& info) { return info.param.title; });

TEST(StudentT, CriticalValuesInvertTheTailAtStrictLevels) {
    for (const double tail : {1e-3, 1e-6, 1e-9}) {
        EXPECT_NEAR(student_t_critical(tail, 1), std::tan(PI * (0.5 - tail)), 1e-6 * std::tan(PI * (0.5 - tail)));
        const double two_degrees = (1 - 2 * tail) / std::sqrt(2 * tail * (1 - tail));
        EXPECT_NEAR(student_t_critical(tail, 2), two_degrees, 1e-6 * two_degrees);
    }
}

}  // namespace
