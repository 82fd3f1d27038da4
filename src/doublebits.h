#ifndef DOUBLEBITS_H
#define DOUBLEBITS_H

#include <cstdint>
#include <cstring>
#include <limits>

// A double as IEEE 754 lays it out on every target: a sign bit, an 11-bit
// exponent field and a 52-bit fraction, taken as one 64-bit integer.
static_assert(std::numeric_limits<double>::is_iec559 &&
                  sizeof(double) == sizeof(uint64_t),
              "double is IEEE 754's 64-bit format");

const int fractionbits = 52;
const uint64_t signmask = uint64_t(1) << 63;
const uint64_t infinitybits = uint64_t(0x7ff) << fractionbits;

// The scale of a subnormal's fraction, which is also the scale of the lowest
// bit of the smallest normal numbers: the field 1 and the field 0 share it.
const int subnormalexponent = -1074;

// The bits as an integer and back, the same on either byte order.
inline uint64_t bitsof(double d)
{
	uint64_t u;
	std::memcpy(&u, &d, sizeof u);
	return u;
}

inline double doubleof(uint64_t u)
{
	double d;
	std::memcpy(&d, &u, sizeof d);
	return d;
}

// The sign bit alone, in its place.
inline uint64_t signof(uint64_t bits)
{
	return bits & signmask;
}

inline int exponentfield(uint64_t bits)
{
	return int(bits >> fractionbits & 0x7ff);
}

inline uint64_t fractionof(uint64_t bits)
{
	return bits & ((uint64_t(1) << fractionbits) - 1);
}

// A finite magnitude as m * 2^q.
struct Binary {
	uint64_t m;
	int q;
};

// A normal number's fraction has a leading 1 that is not stored; a
// subnormal's has none.
inline Binary binaryof(uint64_t bits)
{
	int field = exponentfield(bits);
	uint64_t fraction = fractionof(bits);
	if (field == 0)
		return {fraction, subnormalexponent};
	return {fraction | uint64_t(1) << fractionbits, field - 1 + subnormalexponent};
}

#endif
