#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "product.h"

namespace {

uint64_t bitsof(double d)
{
	uint64_t u;
	std::memcpy(&u, &d, sizeof u);
	return u;
}

double doubleof(uint64_t u)
{
	double d;
	std::memcpy(&d, &u, sizeof d);
	return d;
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

// A finite double with a random significand and sign, and an exponent
// drawn from [lo, hi].
double randomdouble(std::mt19937_64 &rng, int lo, int hi)
{
	std::uniform_int_distribution<int> exponent(lo, hi);
	uint64_t fraction = rng() >> 12;
	uint64_t sign = rng() & uint64_t(1) << 63;
	return doubleof(sign | uint64_t(exponent(rng) + 1023) << 52 | fraction);
}

struct Crafted {
	double a, b, expected;
};

const Crafted crafted[] = {
	// The first rounding lands halfway; the second goes to even, up.
	{7, 584.65, 0x1.ff91999999999p+11},
	{0x1.ff91999999999p+11, 0.9, 0x1.cc6970a3d70a4p+11},
	{-0x1.ff91999999999p+11, 0.9, -0x1.cc6970a3d70a4p+11},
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
	for (const Crafted &c : crafted) {
		EXPECT_TRUE(samebits(c.a, c.b, productsoft(c.a, c.b), c.expected));
		EXPECT_TRUE(samebits(c.a, c.b, product(c.a, c.b), c.expected));
	}
	EXPECT_TRUE(std::isnan(productsoft(HUGE_VAL, 0.0)));
}

TEST(rounding, halfwaycaseshowsinthedigits)
{
	double total = product(7, 584.65);
	EXPECT_EQ(general(total), "4092.55");
	EXPECT_EQ(general(product(total, 0.9)), "3683.3");
	EXPECT_EQ(general(productsoft(total, 0.9)), "3683.3");
	// What a single rounding gives, and so what the rule must not.
	EXPECT_EQ(general(total * 0.9), "3683.29");
}

class hardware : public testing::Test {
protected:
	void SetUp() override
	{
		if (!longdoubleisextended)
			GTEST_SKIP() << "long double has no 64-bit significand here";
	}
	std::mt19937_64 rng{20261215};
};

TEST_F(hardware, softwareformagreesonrandombits)
{
	for (int i = 0; i < 1000000; i++) {
		double a = doubleof(rng()), b = doubleof(rng());
		ASSERT_TRUE(samebits(a, b, productsoft(a, b), producthard(a, b)));
	}
}

TEST_F(hardware, softwareformagreesonamounts)
{
	std::uniform_int_distribution<int> cents(-10000000, 10000000);
	std::uniform_int_distribution<int> count(-1000, 100000);
	for (int i = 0; i < 1000000; i++) {
		double price = cents(rng) / 100.0, quantity = count(rng);
		double total = producthard(quantity, price);
		double factor = i & 1 ? 0.9 : 0.5;
		ASSERT_TRUE(samebits(quantity, price, productsoft(quantity, price),
		                     total));
		ASSERT_TRUE(samebits(total, factor, productsoft(total, factor),
		                     producthard(total, factor)));
	}
}

// Where the hardware's result differs from one rounding, the first rounding
// landed exactly halfway: the case that the software form must get right.
TEST_F(hardware, softwareformagreeswherethefirstroundinglandshalfway)
{
	int found = 0;
	for (int i = 0; found < 2000 && i < 50000000; i++) {
		double a = randomdouble(rng, -60, 60), b = randomdouble(rng, -60, 60);
		double hard = producthard(a, b);
		if (hard == a * b)
			continue;
		found++;
		ASSERT_TRUE(samebits(a, b, productsoft(a, b), hard));
	}
	EXPECT_EQ(found, 2000);
}

TEST_F(hardware, softwareformagreesonsubnormalresults)
{
	int subnormal = 0;
	for (int i = 0; i < 200000; i++) {
		double a = randomdouble(rng, -600, -400);
		double b = randomdouble(rng, -1060 - std::ilogb(a), -1010 - std::ilogb(a));
		double hard = producthard(a, b);
		subnormal += std::fpclassify(hard) == FP_SUBNORMAL;
		ASSERT_TRUE(samebits(a, b, productsoft(a, b), hard));
	}
	EXPECT_GT(subnormal, 100000);
}

// Near the top of the range the first rounding can carry a product just
// below the halfway point into it, and the second then rounds to infinity.
TEST_F(hardware, softwareformagreesattheoverflowedge)
{
	int infinite = 0, finite = 0;
	for (int i = 0; i < 2000; i++) {
		double a = randomdouble(rng, 0, 0);
		double b = DBL_MAX / std::fabs(a);
		for (int step = 0; step < 32; step++)
			b = std::nextafter(b, 0.0);
		for (int step = 0; step < 64; step++) {
			b = std::nextafter(b, HUGE_VAL);
			double hard = producthard(a, b);
			(std::isinf(hard) ? infinite : finite)++;
			ASSERT_TRUE(samebits(a, b, productsoft(a, b), hard));
		}
	}
	EXPECT_GT(infinite, 0);
	EXPECT_GT(finite, 0);
}

} // namespace
