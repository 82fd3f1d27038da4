#include "pricereader.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace {

// A double's halfway points need at most 767 significant decimal digits, so
// 800 digits and a mark for any non-zero digit dropped after them round
// exactly as the whole number does.
const std::string::size_type keep = 800;

// Saturates far beyond any exponent that a double can reach.
const long long exponentcap = 1000000000;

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
	std::string digits;        // the significant digits kept
	bool dropped = false;      // a non-zero digit was not kept
	long long scale = 0;       // the number is digits * 10^scale
	bool mantissa = false, point = false;
	std::string sign;

	if (in != end && (*in == '+' || *in == '-'))
		sign = *in++;
	for (; in != end; ++in) {
		char c = *in;
		if (c == '.' && !point) {
			point = true;
			continue;
		}
		if (!isdigit(c))
			break;
		mantissa = true;
		if (digits.empty() && c == '0') {
			scale -= point;
		} else if (digits.size() < keep) {
			digits += c;
			scale -= point;
		} else {
			dropped |= c != '0';
			scale += !point;
		}
	}

	bool valid = mantissa;
	long long exponent = 0;
	if (mantissa && in != end && (*in == 'e' || *in == 'E')) {
		bool negative = false;
		if (++in != end && (*in == '+' || *in == '-'))
			negative = *in++ == '-';
		valid = in != end && isdigit(*in);
		for (; in != end && isdigit(*in); ++in)
			if (exponent < exponentcap)
				exponent = exponent * 10 + (*in - '0');
		if (negative)
			exponent = -exponent;
	}

	state = std::ios_base::goodbit;
	if (!valid) {
		value = 0;
		state = std::ios_base::failbit;
	} else if (digits.empty()) {
		value = sign == "-" ? -0.0 : 0.0;
	} else {
		if (dropped) {
			digits += '1';
			scale--;
		}
		long long e = scale + exponent;
		e = e < -exponentcap ? -exponentcap : e > exponentcap ? exponentcap : e;
		std::string text = sign + digits + "e" + std::to_string(e);
		value = std::strtod(text.c_str(), nullptr);
		if (value == std::numeric_limits<double>::infinity() ||
		    value == -std::numeric_limits<double>::infinity()) {
			value = value > 0 ? std::numeric_limits<double>::max()
			                  : -std::numeric_limits<double>::max();
			state = std::ios_base::failbit;
		}
	}
	if (in == end)
		state |= std::ios_base::eofbit;
	return in;
}

void usepricereader(std::istream &in)
{
	in.imbue(std::locale(std::locale::classic(), new pricereader));
}
