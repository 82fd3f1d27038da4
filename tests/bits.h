#ifndef BITS_H
#define BITS_H

#include <cstdint>
#include <cstring>

// A double's bits as an integer and back, the same on either byte order.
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

#endif
