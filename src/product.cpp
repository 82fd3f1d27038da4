#include "product.h"

#include <cstdint>

#include "doublebits.h"

namespace {

const uint64_t top = uint64_t(1) << 63;

bool finitenonzero(double d)
{
	return d == d && d != 0 && d - d == 0;
}

// A finite, non-zero magnitude with the top bit of m at bit 52, subnormals
// included.
Binary normalised(double d)
{
	Binary b = binaryof(bitsof(d));
	while (!(b.m >> fractionbits)) {
		b.m <<= 1;
		b.q--;
	}
	return b;
}

// The exact 128-bit product, from 32-bit halves so that no compiler
// extension is needed.
void multiply(uint64_t a, uint64_t b, uint64_t &hi, uint64_t &lo)
{
	uint64_t a0 = a & 0xffffffff, a1 = a >> 32;
	uint64_t b0 = b & 0xffffffff, b1 = b >> 32;
	uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
	uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
	lo = mid << 32 | (p00 & 0xffffffff);
	hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

// m shifted right by k bits, rounded to nearest with ties to even.
uint64_t roundshift(uint64_t m, int k)
{
	if (k > 64)
		return 0;
	uint64_t kept = k == 64 ? 0 : m >> k;
	uint64_t rest = k == 64 ? m : m & ((uint64_t(1) << k) - 1);
	uint64_t half = uint64_t(1) << (k - 1);
	if (rest > half || (rest == half && (kept & 1)))
		kept++;
	return kept;
}

} // namespace

double product(double a, double b)
{
	// Zeros, infinities and NaNs come out of the multiplication exactly.
	if (!finitenonzero(a) || !finitenonzero(b))
		return a * b;

	Binary x = normalised(a), y = normalised(b);
	uint64_t hi, lo;
	multiply(x.m, y.m, hi, lo);

	// The product has 105 or 106 bits; bring its top bit to bit 127.
	int shift = hi >> 41 ? 22 : 23;
	hi = hi << shift | lo >> (64 - shift);
	lo <<= shift;

	// First rounding: to the 64 bits of hi.
	uint64_t m1 = hi;
	int e1 = x.q + y.q - shift + 64;
	if (lo > top || (lo == top && (m1 & 1))) {
		if (++m1 == 0) {
			m1 = top;
			e1++;
		}
	}

	// Second rounding: to 53 bits, or to the fixed quantum of the
	// subnormals.  The exponent field is written one short: the leading 1 of
	// a normal m2 adds the one, and a carry into bit 53 one more.
	int k = subnormalexponent - e1 > 11 ? subnormalexponent - e1 : 11;
	uint64_t m2 = roundshift(m1, k);
	int field = e1 + k - subnormalexponent;
	uint64_t sign = signof(bitsof(a) ^ bitsof(b));
	if (field >= 2046)
		return doubleof(sign | infinitybits);
	return doubleof(sign | ((uint64_t(field) << fractionbits) + m2));
}
