#ifndef PRICEREADER_H
#define PRICEREADER_H

#include <istream>
#include <locale>

// Reads a double by the same rules as the standard reading in the C locale:
// an optional sign, digits with at most one point, and an exponent only after
// a digit; beyond the range of double it fails with the largest double.  It
// differs in two ways.  It always gives the nearest double, which a C
// runtime's strtod does not everywhere.  And however long the number, it
// keeps a bounded number of significant digits, which still round every
// input to the same double.
class pricereader : public std::num_get<char> {
protected:
	iter_type do_get(iter_type in, iter_type end, std::ios_base &stream,
	                 std::ios_base::iostate &state,
	                 double &value) const override;
	using std::num_get<char>::do_get;
};

// Makes the stream read doubles with a pricereader, in the C locale.
void usepricereader(std::istream &in);

#endif
