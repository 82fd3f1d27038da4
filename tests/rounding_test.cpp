#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

#include "doublebits.h"
#include "product.h"

namespace {

// The second opinion: where long double has a 64-bit significand, a product
// of long doubles is the first rounding and its conversion the second.  The
// tests that need it exist only where it does.
#define EXTENDED (LDBL_MANT_DIG == 64)
const bool extended = EXTENDED;

double extendedproduct(double a, double b)
{
	return static_cast<double>(static_cast<long double>(a) * b);
}

// Equal to the bit, but any NaN matches any other.
::testing::AssertionResult samebits(double a, double b, double got, double want)
{
	if ((std::isnan(got) && std::isnan(want)) || bitsof(got) == bitsof(want))
		return ::testing::AssertionSuccess();
	char text[200];
	std::snprintf(text, sizeof text, "%a * %a gave %a, not %a", a, b, got,
	              want);
	return ::testing::AssertionFailure() << text;
}

std::string general(double d)
{
	char text[40];
	std::snprintf(text, sizeof text, "%g", d);
	return text;
}

struct Crafted {
	double a, b, expected;
};

const Crafted crafted[] = {
	// The first rounding lands halfway; the second goes to even, up.
	{7, 584.65, 0x1.ff91999999999p+11},
	{0x1.ff91999999999p+11, 0.9, 0x1.cc6970a3d70a4p+11},
	{-0x1.ff91999999999p+11, 0.9, -0x1.cc6970a3d70a4p+11},
	{0x1.fffffffffffffp+0, 0x1.0000000000002p+0, 0x1.0000000000002p+1},
	// The first rounding carries up to the halfway point, here and at both
	// ends of the range.
	{0x1.fffffffffffffp+0, 0x1.0000000000001p+0, 0x1p+1},
	{0x1.fffffffffffffp+1023, 0x1.0000000000001p+0, HUGE_VAL},
	{-0x1.fffffffffffffp-600, 0x1.0000000000001p-423, -0x1p-1022},
	// The first rounding carries out of the top bit.
	{0x1.6a09e6aef907fp+0, 0x1.6a09e620ee71bp+0, 0x1p+1},
	{0x1.6a09e6aef907fp-600, 0x1.6a09e620ee71bp-424, 0x1p-1023},
	// Just above halfway by no more than the lowest bit of one partial
	// product: up, not to even.
	{0x1.4d3c1f28824e7p+0, 0x1.a5cd7p+0, 0x1.1287a5166fae9p+1},
	{0x1.a5cd7p+0, 0x1.4d3c1f28824e7p+0, 0x1.1287a5166fae9p+1},
	{0x1.fc99dbf007193p+0, 0x1.23c416b0d549bp+0, 0x1.21d43bf16321bp+1},
	// Halfway below the smallest subnormal goes to zero, 1.5 quanta to 2.
	{0x1p-600, 0x1p-475, 0.0},
	{0x1.8p-600, 0x1p-475, 0x1p-1074},
	{0x1.8p-599, 0x1p-475, 0x1p-1073},
	{0x1p-1074, 0.5, 0.0},
	{0x1p-1074, 1.5, 0x1p-1073},
	{0x1p-1074, 0.9, 0x1p-1074},
	{0x1.fffffffffffffp-1023, 0.5, 0x1p-1023},
	{DBL_MAX, 1.0, DBL_MAX},
	{DBL_MAX, 2.0, HUGE_VAL},
	{-DBL_MAX, 0.9, -0x1.cccccccccccccp+1023},
	{0x1p1023, -2.0, -HUGE_VAL},
	{HUGE_VAL, 0.9, HUGE_VAL},
	{0.0, -3.0, -0.0},
};

TEST(rounding, craftedcases)
{
	for (const Crafted &c : crafted)
		EXPECT_TRUE(samebits(c.a, c.b, product(c.a, c.b), c.expected));
	EXPECT_TRUE(std::isnan(product(HUGE_VAL, 0.0)));
}

TEST(rounding, halfwaycaseshowsinthedigits)
{
	double total = product(7, 584.65);
	EXPECT_EQ(general(total), "4092.55");
	EXPECT_EQ(general(product(total, 0.9)), "3683.3");
	// The double nearest to the exact product, which the rule must not give.
	EXPECT_EQ(general(0x1.cc6970a3d70a3p+11), "3683.29");
}

// Operands from the raw bits of a generator that the standard defines, so
// that every platform draws the same: any bits, amounts with a discount
// factor, products near the subnormals and products near the overflow.
void draw(std::mt19937_64 &rng, int i, double &a, double &b)
{
	auto near = [&rng](int exponent) {
		return doubleof(uint64_t(exponent + 1023) << fractionbits | rng() >> 12);
	};
	switch (i % 4) {
	case 0:
		a = doubleof(rng());
		b = doubleof(rng());
		break;
	case 1:
		a = double(int64_t(rng() % 200001) - 1000);
		b = near(int(rng() % 30) - 7);
		if (i & 4) {
			a = product(a, b);
			b = i & 8 ? 0.9 : 0.5;
		}
		break;
	case 2:
		a = near(-500 - int(rng() % 100));
		b = near(-500 - int(rng() % 80));
		break;
	default:
		a = near(0);
		b = near(1023);
		break;
	}
}

// The products of the million draws below, folded by FNV-1a; each of them
// was compared with the x87 unit's on x86-64 and on i686.
const uint64_t knownhash = 1717385010372993253u;

// Where the hardware can give a second opinion it is asked for every
// product; everywhere the results must fold to the same known value.
TEST(rounding, knownresultsonrandomoperands)
{
	std::mt19937_64 rng(20261215);
	uint64_t hash = 0xcbf29ce484222325;
	for (int i = 0; i < 1000000; i++) {
		double a, b;
		draw(rng, i, a, b);
		double p = product(a, b);
		if (extended) {
			ASSERT_TRUE(samebits(a, b, p, extendedproduct(a, b)));
		}
		hash = (hash ^ (std::isnan(p) ? 0x7ff8 : bitsof(p))) * 0x100000001b3;
	}
	EXPECT_EQ(hash, knownhash);
}

// The x87 unit's precision control exists only on x86.
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
unsigned short x87control()
{
	unsigned short word;
	__asm__ volatile("fnstcw %0" : "=m"(word));
	return word;
}

void setx87control(unsigned short word)
{
	__asm__ volatile("fldcw %0" : : "m"(word));
}

// Some systems, and some libraries loaded into a Windows process, set the
// x87 unit to round to 53 bits; the products must not change.
TEST(rounding, whatevertheprecisioncontrol)
{
	unsigned short saved = x87control();
	setx87control(static_cast<unsigned short>((saved & ~0x300) | 0x200));
	for (const Crafted &c : crafted)
		EXPECT_TRUE(samebits(c.a, c.b, product(c.a, c.b), c.expected));
	EXPECT_EQ(general(product(product(7, 584.65), 0.9)), "3683.3");
	setx87control(saved);
}
#endif

#if EXTENDED
// A finite double with a random significand and sign, and an exponent
// drawn from [lo, hi].
double randomdouble(std::mt19937_64 &rng, int lo, int hi)
{
	std::uniform_int_distribution<int> exponent(lo, hi);
	uint64_t fraction = rng() >> 12;
	uint64_t sign = signof(rng());
	return doubleof(sign | uint64_t(exponent(rng) + 1023) << fractionbits | fraction);
}

class hardware : public testing::Test {
protected:
	std::mt19937_64 rng{20261215};
};

// The 64-bit significand of the first rounding ends in a 1 and ten 0s: it
// lies halfway between two doubles.
bool firstroundinglandshalfway(double a, double b)
{
	int exponent;
	long double fraction = std::frexp(static_cast<long double>(a) * b, &exponent);
	auto significand = static_cast<uint64_t>(std::ldexp(std::fabs(fraction), 64));
	return (significand & 0x7ff) == 0x400;
}

TEST_F(hardware, agreeswherethefirstroundinglandshalfway)
{
	int found = 0;
	for (int i = 0; found < 2000 && i < 50000000; i++) {
		double a = randomdouble(rng, -60, 60), b = randomdouble(rng, -60, 60);
		if (!firstroundinglandshalfway(a, b))
			continue;
		found++;
		ASSERT_TRUE(samebits(a, b, product(a, b), extendedproduct(a, b)));
	}
	EXPECT_EQ(found, 2000);
}

TEST_F(hardware, agreesonsubnormalresults)
{
	int subnormal = 0;
	for (int i = 0; i < 200000; i++) {
		double a = randomdouble(rng, -600, -400);
		double b = randomdouble(rng, -1060 - std::ilogb(a), -1010 - std::ilogb(a));
		double hard = extendedproduct(a, b);
		subnormal += std::fpclassify(hard) == FP_SUBNORMAL;
		ASSERT_TRUE(samebits(a, b, product(a, b), hard));
	}
	EXPECT_GT(subnormal, 100000);
}

// Near the top of the range the first rounding can carry a product just
// below the halfway point into it, and the second then rounds to infinity.
TEST_F(hardware, agreesattheoverflowedge)
{
	int infinite = 0, finite = 0;
	for (int i = 0; i < 2000; i++) {
		double a = randomdouble(rng, 0, 0);
		double b = DBL_MAX / std::fabs(a);
		for (int step = 0; step < 32; step++)
			b = std::nextafter(b, 0.0);
		for (int step = 0; step < 64; step++) {
			b = std::nextafter(b, HUGE_VAL);
			double hard = extendedproduct(a, b);
			(std::isinf(hard) ? infinite : finite)++;
			ASSERT_TRUE(samebits(a, b, product(a, b), hard));
		}
	}
	EXPECT_GT(infinite, 0);
	EXPECT_GT(finite, 0);
}
#endif

} // namespace
