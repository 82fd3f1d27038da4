#include "pricereader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>

#include "decimal.h"

namespace {

using iterator = pricereader::iter_type;

// A double's halfway points need at most 768 significant decimal digits, so
// 800 digits and a mark for any non-zero digit dropped after them round
// exactly as the whole number does.
const std::size_t keep = 800;

// The number typed is the digits kept * 10^scale, and a little more when a
// non-zero digit was dropped.
struct Digits {
	char text[keep + 1 + 24]; // the digits kept, a mark digit and an exponent
	std::size_t length = 0;   // significant digits kept
	bool dropped = false;     // a non-zero digit was not kept
	long long scale = 0;
};

bool isdigit(char c)
{
	return c >= '0' && c <= '9';
}

// Takes an optional sign; true for a minus.
bool readsign(iterator &in, iterator end)
{
	if (in != end && (*in == '+' || *in == '-'))
		return *in++ == '-';
	return false;
}

// Leading zeros and the digits past those kept are not stored: the scale
// keeps their places, and the mark whether the digits past were all zeros.
void adddigit(Digits &d, char c, bool point)
{
	if (d.length == 0 && c == '0') {
		if (point)
			d.scale--;
	} else if (d.length < keep) {
		d.text[d.length++] = c;
		if (point)
			d.scale--;
	} else {
		d.dropped |= c != '0';
		if (!point)
			d.scale++;
	}
}

// Takes digits with at most one point; false when there was no digit.
bool readdigits(iterator &in, iterator end, Digits &d)
{
	bool any = false, point = false;
	for (; in != end; ++in) {
		char c = *in;
		if (c == '.' && !point) {
			point = true;
			continue;
		}
		if (!isdigit(c))
			break;
		any = true;
		adddigit(d, c, point);
	}
	return any;
}

// The exponent typed stops growing once past this (so below 10^18), far
// beyond any count of digits that a stream could deliver (years at a
// gigabyte a second): its sum with the scale that the digits give is still
// exact, and cannot overflow.
const long long exponentcap = 100000000000000000;

// Takes an exponent if one follows: 'e' or 'E', an optional sign and digits.
// False when the 'e' has no digits.
bool readexponent(iterator &in, iterator end, long long &exponent)
{
	if (in == end || (*in != 'e' && *in != 'E'))
		return true;
	++in;
	bool below = readsign(in, end);
	if (in == end || !isdigit(*in))
		return false;
	for (; in != end && isdigit(*in); ++in)
		if (exponent < exponentcap)
			exponent = exponent * 10 + (*in - '0');
	if (below)
		exponent = -exponent;
	return true;
}

// Any decimal exponent beyond this gives infinity or zero, whatever the
// digits.
const long long outofrange = 1000000000;

// The digits, a 1 one place below them for any non-zero digit dropped, 'e'
// and the exponent: the text that decimaltodouble converts.  Returns its end.
const char *decimaltext(Digits &d, long long exponent)
{
	if (d.dropped) {
		d.text[d.length++] = '1';
		d.scale--;
	}
	long long e = std::clamp(d.scale + exponent, -outofrange, outofrange);
	d.text[d.length++] = 'e';
	return std::to_chars(d.text + d.length, d.text + sizeof d.text, e).ptr;
}

// The nearest double, with the sign typed, zero included; beyond the range
// the largest double and a failure.
std::ios_base::iostate convert(Digits &d, long long exponent, bool negative,
                               double &value)
{
	std::ios_base::iostate state = std::ios_base::goodbit;
	if (d.length == 0) {
		value = 0;
	} else if (!decimaltodouble(d.text, decimaltext(d, exponent), value)) {
		value = std::numeric_limits<double>::max();
		state = std::ios_base::failbit;
	}
	if (negative)
		value = -value;
	return state;
}

} // namespace

pricereader::iter_type pricereader::do_get(iter_type in, iter_type end,
                                           std::ios_base &,
                                           std::ios_base::iostate &state,
                                           double &value) const
{
	bool negative = readsign(in, end);
	Digits digits;
	long long exponent = 0;
	if (readdigits(in, end, digits) && readexponent(in, end, exponent)) {
		state = convert(digits, exponent, negative, value);
	} else {
		value = 0;
		state = std::ios_base::failbit;
	}
	if (in == end)
		state |= std::ios_base::eofbit;
	return in;
}

void usepricereader(std::istream &in)
{
	in.imbue(std::locale(std::locale::classic(), new pricereader));
}
