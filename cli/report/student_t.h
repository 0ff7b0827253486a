// Student's t distribution, for a bound on a slope whose spread is itself
// estimated from a few dozen buckets: with so few, the normal's tail would
// be far too thin at a strict level.
#pragma once

// P(T > t) for T with `degrees_of_freedom` degrees of freedom.
double student_t_upper_tail(double t, double degrees_of_freedom);
// The t whose upper tail is `tail` (between 0 and 1/2).
double student_t_critical(double tail, double degrees_of_freedom);
