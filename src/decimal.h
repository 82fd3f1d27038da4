#ifndef DECIMAL_H
#define DECIMAL_H

// Converts text of the form DDDeX (decimal digits, the first of them not 0,
// then 'e' and a decimal exponent) to the nearest double, ties to even.  A
// number below the smallest double becomes 0.  False, with value left alone,
// when the number is beyond the largest double.
bool decimaltodouble(const char *text, const char *end, double &value);

#endif
