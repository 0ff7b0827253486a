/*
 * Gives Student's t upper tail through the regularized incomplete beta function, and inverts that
 * tail by bisection to find a critical t. The tail comes from the two-tailed probability I_x(ν/2,
 * 1/2) with x = ν/(ν+t²). That beta value comes from a continued fraction.
 */
#include "cli/report/student_t.h"

#include <cmath>

static const int MOST_FRACTION_TERMS = 300;
static const double FRACTION_PRECISION = 1e-15;
// Lentz's method restarts a vanishing denominator from this instead of 0.
static const double TINIEST = 1e-300;
static const int BISECTIONS = 200;

// The continued fraction of the regularized incomplete beta function,
// which converges fast for x below (a + 1) / (a + b + 2).
static double beta_fraction(double a, double b, double x) {
    double c = 1;
    double d = 1 - (a + b) * x / (a + 1);
    // Modified Lentz: d holds the reciprocal denominator, and c the ratio of successive
    // numerators.
    d = 1 / (std::fabs(d) < TINIEST ? TINIEST : d);
    double fraction = d;
    for (int m = 1; m <= MOST_FRACTION_TERMS; ++m) {
        for (int half = 0; half < 2; ++half) {
            const double numerator = half == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                               : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + numerator * d;
            d = 1 / (std::fabs(d) < TINIEST ? TINIEST : d);
            c = 1 + numerator / c;
            if (std::fabs(c) < TINIEST)
                c = TINIEST;
            fraction *= c * d;
            // Checked only after the odd term, so the fraction is tested on a full even-odd pair.
            if (half == 1 && std::fabs(c * d - 1) < FRACTION_PRECISION)
                return fraction;
        }
    }
    return fraction;
}

// I_x(a, b).
static double regularized_beta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2))
        return front * beta_fraction(a, b, x) / a;
    // Above the threshold the fraction converges slowly, so the symmetry I_x(a,b) = 1 −
    // I_{1−x}(b,a) is used.
    return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

double student_t_upper_tail(double t, double degrees_of_freedom) {
    const double both_tails =
        regularized_beta(degrees_of_freedom / 2, 0.5, degrees_of_freedom / (degrees_of_freedom + t * t));
    // At t = 0, x = 1 gives both_tails = 1 and a tail of exactly 0.5.
    return t >= 0 ? both_tails / 2 : 1 - both_tails / 2;
}

double student_t_critical(double tail, double degrees_of_freedom) {
    double low = 0;
    double high = 1;
    // Doubles high until its tail is at most the target, bracketing the root as [low, high].
    while (student_t_upper_tail(high, degrees_of_freedom) > tail)
        high *= 2;
    for (int k = 0; k < BISECTIONS && high - low > 1e-12 * high; ++k) {
        // Keeps the tail above the target at low and at most the target at high, halving until the
        // relative width falls below 1e-12.
        const double middle = (low + high) / 2;
        (student_t_upper_tail(middle, degrees_of_freedom) > tail ? low : high) = middle;
    }
    return (low + high) / 2;
}
