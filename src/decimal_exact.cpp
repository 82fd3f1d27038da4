#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "doublebits.h"

// For a library without std::from_chars for double.  It finds the double by
// exact comparisons with large integers, so no floating-point arithmetic of
// the platform can change the result.

namespace {

// A natural number in base 2^32, the least significant limb first.
using natural = std::vector<uint32_t>;

void muladd(natural &n, uint32_t factor, uint32_t addend)
{
	uint64_t carry = addend;
	for (uint32_t &limb : n) {
		uint64_t t = uint64_t(limb) * factor + carry;
		limb = uint32_t(t);
		carry = t >> 32;
	}
	if (carry)
		n.push_back(uint32_t(carry));
}

natural multiply(const natural &a, const natural &b)
{
	natural p(a.size() + b.size(), 0);
	for (std::size_t i = 0; i < a.size(); i++) {
		uint64_t carry = 0;
		for (std::size_t j = 0; j < b.size(); j++) {
			uint64_t t = uint64_t(a[i]) * b[j] + p[i + j] + carry;
			p[i + j] = uint32_t(t);
			carry = t >> 32;
		}
		p[i + b.size()] = uint32_t(carry);
	}
	return p;
}

natural shifted(const natural &n, int bits)
{
	natural s(std::size_t(bits / 32), 0);
	int k = bits % 32;
	uint32_t carry = 0;
	for (uint32_t limb : n) {
		s.push_back(limb << k | carry);
		carry = k ? limb >> (32 - k) : 0;
	}
	s.push_back(carry);
	return s;
}

int compare(const natural &a, const natural &b)
{
	for (std::size_t i = std::max(a.size(), b.size()); i-- > 0;) {
		uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
		if (x != y)
			return x < y ? -1 : 1;
	}
	return 0;
}

natural poweroften(long long n)
{
	natural p{1};
	for (; n >= 9; n -= 9)
		muladd(p, 1000000000, 0);
	for (; n > 0; n--)
		muladd(p, 10, 0);
	return p;
}

// The number is numerator / denominator.
struct Exact {
	natural numerator, denominator;

	// The sign of the number minus m * 2^q.
	int versus(Binary b) const
	{
		natural m{uint32_t(b.m), uint32_t(b.m >> 32)};
		return compare(shifted(numerator, b.q < 0 ? -b.q : 0),
		               shifted(multiply(denominator, m), b.q > 0 ? b.q : 0));
	}
};

} // namespace

bool decimaltodouble(const char *text, const char *end, double &value)
{
	const char *e = text;
	while (*e != 'e')
		e++;
	long long exponent = 0;
	std::from_chars(e + 1, end, exponent);
	// The number lies in [10^(magnitude - 1), 10^magnitude).
	long long magnitude = (e - text) + exponent;
	if (magnitude > 309)
		return false;
	if (magnitude < -324) {
		value = 0;
		return true;
	}

	Exact x{{}, {1}};
	for (const char *c = text; c != e; c++)
		muladd(x.numerator, 10, uint32_t(*c - '0'));
	if (exponent > 0)
		x.numerator = multiply(x.numerator, poweroften(exponent));
	else
		x.denominator = poweroften(-exponent);

	// Halfway between the largest double and 2^1024 rounds to even, up.
	if (x.versus({(uint64_t(1) << 54) - 1, 970}) >= 0)
		return false;

	// The largest double not above the number, by its bits, which order
	// positive doubles as they order the values.
	uint64_t below = 0, above = infinitybits;
	while (above - below > 1) {
		uint64_t middle = below + (above - below) / 2;
		(x.versus(binaryof(middle)) >= 0 ? below : above) = middle;
	}
	Binary b = binaryof(below);
	int half = x.versus({2 * b.m + 1, b.q - 1});
	value = doubleof(below + (half > 0 || (half == 0 && (below & 1))));
	return true;
}
