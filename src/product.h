#ifndef PRODUCT_H
#define PRODUCT_H

#include <limits>

// A product rounded first to a 64-bit significand, then to double, both to
// nearest with ties to even.  Where the first rounding lands exactly halfway
// between two doubles the result can differ by one unit in the last place
// from a plain double multiplication.
double product(double a, double b);

// The same two roundings done with integers, for where long double has no
// 64-bit significand.
double productsoft(double a, double b);

// The same two roundings done by a long double with a 64-bit significand;
// meaningful only where longdoubleisextended is true.
double producthard(double a, double b);

constexpr bool longdoubleisextended =
    std::numeric_limits<long double>::digits == 64;

#endif
