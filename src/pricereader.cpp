#include "pricereader.h"

#include <charconv>
#include <cstddef>
#include <limits>

#include "decimal.h"

namespace {

// A double's halfway points need at most 768 significant decimal digits, so
// 800 digits and a mark for any non-zero digit dropped after them round
// exactly as the whole number does.
const std::size_t keep = 800;

// The exponent typed stops growing once past this (so below 10^18), far
// beyond any count of digits that a stream could deliver (years at a
// gigabyte a second): its sum with the scale that the digits give is still
// exact, and cannot overflow.
const long long exponentcap = 100000000000000000;

// Any decimal exponent beyond this gives infinity or zero, whatever the
// digits.
const long long outofrange = 1000000000;

bool isdigit(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

pricereader::iter_type pricereader::do_get(iter_type in, iter_type end,
                                           std::ios_base &,
                                           std::ios_base::iostate &state,
                                           double &value) const
{
	// The significant digits kept, a mark digit and an exponent.
	char text[keep + 1 + 24];
	std::size_t length = 0;  // significant digits kept
	bool dropped = false;    // a non-zero digit was not kept
	long long scale = 0;     // the number is the digits * 10^scale
	bool negative = false, mantissa = false, point = false;

	if (in != end && (*in == '+' || *in == '-'))
		negative = *in++ == '-';
	for (; in != end; ++in) {
		char c = *in;
		if (c == '.' && !point) {
			point = true;
			continue;
		}
		if (!isdigit(c))
			break;
		mantissa = true;
		if (length == 0 && c == '0') {
			if (point)
				scale--;
		} else if (length < keep) {
			text[length++] = c;
			if (point)
				scale--;
		} else {
			dropped |= c != '0';
			if (!point)
				scale++;
		}
	}

	bool valid = mantissa;
	long long exponent = 0;
	if (mantissa && in != end && (*in == 'e' || *in == 'E')) {
		bool below = false;
		if (++in != end && (*in == '+' || *in == '-'))
			below = *in++ == '-';
		valid = in != end && isdigit(*in);
		for (; in != end; ++in) {
			char c = *in;
			if (!isdigit(c))
				break;
			if (exponent < exponentcap)
				exponent = exponent * 10 + (c - '0');
		}
		if (below)
			exponent = -exponent;
	}

	state = std::ios_base::goodbit;
	if (!valid) {
		value = 0;
		state = std::ios_base::failbit;
	} else if (length == 0) {
		value = negative ? -0.0 : 0.0;
	} else {
		if (dropped) {
			text[length++] = '1';
			scale--;
		}
		long long e = scale + exponent;
		e = e < -outofrange ? -outofrange : e > outofrange ? outofrange : e;
		text[length++] = 'e';
		char *last = std::to_chars(text + length, text + sizeof text, e).ptr;
		if (!decimaltodouble(text, last, value)) {
			value = std::numeric_limits<double>::max();
			state = std::ios_base::failbit;
		}
		if (negative)
			value = -value;
	}
	if (in == end)
		state |= std::ios_base::eofbit;
	return in;
}

void usepricereader(std::istream &in)
{
	in.imbue(std::locale(std::locale::classic(), new pricereader));
}
