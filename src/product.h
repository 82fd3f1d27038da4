#ifndef PRODUCT_H
#define PRODUCT_H

// A product rounded first to a 64-bit significand, then to double, both to
// nearest with ties to even.  Where the first rounding lands exactly halfway
// between two doubles the result can differ by one unit in the last place
// from a plain double multiplication.  It is formed with integers, so that
// every machine gives the same bits whatever its floating-point unit does.
double product(double a, double b);

#endif
