#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "doublebits.h"
#include "pricereader.h"

// The reading is checked against values known to be right, never against a
// platform's own reading of numbers: a table of hexadecimal constants, and
// for any text, exact decimal arithmetic that proves the double the nearest.

namespace {

struct Reading {
	uint64_t bits;
	bool fail, eof;
	std::string rest;

	bool operator==(const Reading &o) const
	{
		return bits == o.bits && fail == o.fail && eof == o.eof &&
		    rest == o.rest;
	}
};

void PrintTo(const Reading &r, std::ostream *os)
{
	*os << std::hexfloat << doubleof(r.bits) << (r.fail ? " fail" : "")
	    << (r.eof ? " eof" : "") << " rest \"" << r.rest.substr(0, 40) << "\"";
}

const double untouched = 12345;

Reading read(const std::string &text)
{
	std::istringstream in(text);
	usepricereader(in);
	double value = untouched;
	in >> value;
	Reading r{bitsof(value), in.fail(), in.eof(), ""};
	in.clear();
	r.rest.assign(std::istreambuf_iterator<char>(in), {});
	return r;
}

// The decimal digits of m * 2^p, to be multiplied by 10^power.
std::string digitsof(uint64_t m, int p, int &power)
{
	// Base 10^9, the least significant limb first.
	std::vector<uint32_t> n{uint32_t(m % 1000000000),
	                        uint32_t(m / 1000000000 % 1000000000),
	                        uint32_t(m / 1000000000 / 1000000000)};
	auto times = [&n](uint32_t factor) {
		uint64_t carry = 0;
		for (uint32_t &limb : n) {
			uint64_t t = uint64_t(limb) * factor + carry;
			limb = uint32_t(t % 1000000000);
			carry = t / 1000000000;
		}
		for (; carry; carry /= 1000000000)
			n.push_back(uint32_t(carry % 1000000000));
	};
	// m * 2^-k is m * 5^k / 10^k.
	int k = p < 0 ? -p : p;
	uint32_t step = p < 0 ? 1220703125 : 1u << 30, size = p < 0 ? 13 : 30;
	for (; k >= int(size); k -= int(size))
		times(step);
	for (; k > 0; k--)
		times(p < 0 ? 5 : 2);
	power = p < 0 ? p : 0;
	std::string digits;
	for (uint32_t limb : n)
		for (int i = 0; i < 9; i++, limb /= 10)
			digits += char('0' + limb % 10);
	std::reverse(digits.begin(), digits.end());
	return digits;
}

// The exact decimal form of m * 2^p, with a point only where it has a
// fraction.
std::string exact(uint64_t m, int p)
{
	int power;
	std::string digits = digitsof(m, p, power);
	if (power) {
		if (digits.size() <= std::size_t(-power))
			digits.insert(0, std::size_t(-power) + 1 - digits.size(), '0');
		digits.insert(digits.end() + power, '.');
	}
	std::size_t point = std::min(digits.find('.'), digits.size());
	return digits.substr(std::min(digits.find_first_not_of('0'), point - 1));
}

// A positive number as 0.DDD * 10^magnitude, the digits without leading or
// trailing zeros; no digits for zero.
struct Decimal {
	std::string digits;
	long long magnitude;
};

// The number digits * 10^power.
Decimal decimal(std::string digits, long long power)
{
	std::size_t first = digits.find_first_not_of('0');
	if (first == std::string::npos)
		return {"", 0};
	digits.erase(0, first);
	long long magnitude = (long long)digits.size() + power;
	digits.erase(digits.find_last_not_of('0') + 1);
	return {digits, magnitude};
}

Decimal binary(uint64_t m, int p)
{
	int power;
	std::string digits = digitsof(m, p, power);
	return decimal(digits, power);
}

int compare(const Decimal &a, const Decimal &b)
{
	if (a.digits.empty() || b.digits.empty())
		return int(!a.digits.empty()) - int(!b.digits.empty());
	if (a.magnitude != b.magnitude)
		return a.magnitude < b.magnitude ? -1 : 1;
	int c = a.digits.compare(b.digits);
	return (c > 0) - (c < 0);
}

// Halfway between 0 and the smallest double, and between the largest and
// 2^1024.
const Decimal zerohalf = binary(1, -1075);
const Decimal overflowhalf = binary((uint64_t(1) << 54) - 1, 970);

// Whether the positive double with these bits is the nearest to v, ties to
// even.
bool nearest(uint64_t bits, const Decimal &v)
{
	if (bits == 0)
		return compare(v, zerohalf) <= 0;
	Binary b = binaryof(bits);
	// Below a power of two the doubles lie twice as close.
	Decimal lower = fractionof(bits) == 0 && exponentfield(bits) > 1
	                    ? binary(4 * b.m - 1, b.q - 2)
	                    : binary(2 * b.m - 1, b.q - 1);
	int below = compare(v, lower), above = compare(v, binary(2 * b.m + 1, b.q - 1));
	if (below < 0 || above > 0)
		return false;
	return !((below == 0 || above == 0) && (b.m & 1));
}

bool space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool digit(char c)
{
	return c >= '0' && c <= '9';
}

// What the reading of text must give, by its rules: white space skipped, an
// optional sign, digits with at most one point, and an exponent only after a
// digit; nothing read for no number, the largest double beyond the range,
// else the nearest double.
testing::AssertionResult readsright(const std::string &text)
{
	Reading got = read(text);
	std::size_t i = 0, n = text.size();
	while (i < n && space(text[i]))
		i++;
	if (i == n) {
		Reading want{bitsof(untouched), true, true, ""};
		if (got == want)
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "nothing to read";
	}
	bool negative = false, point = false, mantissa = false;
	if (text[i] == '+' || text[i] == '-')
		negative = text[i++] == '-';
	std::string digits;
	long long power = 0;
	for (; i < n && ((text[i] == '.' && !point) || digit(text[i])); i++) {
		if (text[i] == '.') {
			point = true;
			continue;
		}
		mantissa = true;
		digits += text[i];
		power -= point;
	}
	bool valid = mantissa;
	if (mantissa && i < n && (text[i] == 'e' || text[i] == 'E')) {
		bool below = false;
		if (++i < n && (text[i] == '+' || text[i] == '-'))
			below = text[i++] == '-';
		valid = i < n && digit(text[i]);
		long long exponent = 0;
		for (; i < n && digit(text[i]); i++)
			exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000000LL);
		power += below ? -exponent : exponent;
	}
	Decimal v = decimal(digits, power);
	bool overflow = valid && compare(v, overflowhalf) >= 0;
	Reading want{0, !valid || overflow, i == n, text.substr(i)};
	if (overflow)
		want.bits = bitsof(negative ? -DBL_MAX : DBL_MAX);
	else if (valid && v.digits.empty())
		want.bits = bitsof(negative ? -0.0 : 0.0);
	bool rounds = valid && !overflow && !v.digits.empty();
	if (rounds && bool(signof(got.bits)) == negative &&
	    nearest(got.bits & ~signmask, v))
		want.bits = got.bits;
	if (got == want)
		return testing::AssertionSuccess();
	testing::AssertionResult r = testing::AssertionFailure();
	r << "got " << testing::PrintToString(got);
	if (rounds)
		r << ", not the nearest double";
	else
		r << ", not " << testing::PrintToString(want);
	return r;
}

const std::string tail(900, '0');

struct Known {
	std::string text;
	Reading reading;
};

Reading value(double d, const char *rest = "")
{
	return {bitsof(d), false, !*rest, rest};
}

Reading failed(double d, const char *rest = "")
{
	return {bitsof(d), true, !*rest, rest};
}

// The largest double below a power of two is odd, the power even.
const std::string halfwaybelowone = exact((uint64_t(1) << 54) - 1, -54);

const Known known[] = {
	{"19.99", value(0x1.3fd70a3d70a3dp+4)},
	{"2.5e6", value(0x1.312dp+21)},
	{"584.65", value(0x1.2453333333333p+9)},
	{"-2.5", value(-2.5)},
	{"+3", value(3)},
	{"0", value(0)},
	{"-0", value(-0.0)},
	{"000.000", value(0)},
	{"007", value(7)},
	{"2.5E-3", value(0x1.47ae147ae147bp-9)},
	{"1e+0005", value(100000)},
	{"-.5", value(-0.5)},
	{"+.5e-3", value(0x1.0624dd2f1a9fcp-11)},
	{"5.", value(5)},
	{"5.e3", value(5000)},
	{"   42\n", value(42, "\n")},
	{"\t\n7", value(7)},
	// Where reading stops, and what stays for the next read.
	{"1.2.3", value(0x1.3333333333333p+0, ".3")},
	{"1e5e6", value(100000, "e6")},
	{"1e5.5", value(100000, ".5")},
	{"0x10", value(0, "x10")},
	{"12abc", value(12, "abc")},
	{"12:30", value(12, ":30")},
	{"1/2", value(1, "/2")},
	{"1e:5", failed(0, ":5")},
	{"2.5e", failed(0)},
	{"2.5e+", failed(0)},
	{"2.5e+x", failed(0, "x")},
	{"-", failed(0)},
	{"+", failed(0)},
	{".", failed(0)},
	{"..5", failed(0, ".5")},
	{"e5", failed(0, "e5")},
	{".e5", failed(0, "e5")},
	{"abc", failed(0, "abc")},
	{"", failed(untouched)},
	{" \n\t", failed(untouched)},
	// The ends of the range.
	{"1e400", failed(DBL_MAX)},
	{"-1e400", failed(-DBL_MAX)},
	{"1e-400", value(0)},
	{"-1e-400", value(-0.0)},
	{"4.9406564584124654e-324", value(0x1p-1074)},
	{"1e-320", value(0x0.00000000007e8p-1022)},
	{"1.7976931348623157e308", value(DBL_MAX)},
	{"1.7976931348623159e308", failed(DBL_MAX)},
	{"1" + tail + tail, failed(DBL_MAX)},
	{"1e99999999999999999999999", failed(DBL_MAX)},
	{"1e-99999999999999999999999", value(0)},
	{"0e99999999999999999999999", value(0)},
	{"0." + tail + "1e901", value(1)},
	{"1" + tail + "e-900", value(1)},
	// The limits at once: the most digits kept, a non-zero digit dropped
	// past them, and an exponent beyond what can count.
	{"1" + tail + "1e-99999999999999999999999", value(0)},
	{"-1" + tail + "1e99999999999999999999999", failed(-DBL_MAX)},
	{"9007199254740993" + tail + "1e-901", value(0x1.0000000000001p+53)},
	{"9007199254740993" + tail + "0e-901", value(0x1p+53)},
	// Just below a halfway point, which a C runtime's strtod misreads.
	{"10141204801825834649023672221695.9999900000000000000000",
	 value(0x1.fffffffffffffp+102)},
	{"101412048018258346490236722216959999900000000000000000e-22",
	 value(0x1.fffffffffffffp+102)},
	{"10141204801825834649023672221695.99999" + tail, value(0x1.fffffffffffffp+102)},
	// Halfway points go to even; a digit beyond them, however far, goes up.
	{"9007199254740993", value(0x1p+53)},
	{"9007199254740993." + tail, value(0x1p+53)},
	{"9007199254740993." + tail + "1", value(0x1.0000000000001p+53)},
	{"9007199254740993." + tail + "1000", value(0x1.0000000000001p+53)},
	{halfwaybelowone, value(1)},
	{exact(1, -1075), value(0)},
	{exact(1, -1075) + tail + "1", value(0x1p-1074)},
	{exact(3, -1075), value(0x1p-1073)},
	{exact((uint64_t(1) << 53) - 1, 971), value(DBL_MAX)},
	{exact((uint64_t(1) << 53) - 1, 971) + "." + tail + "1", value(DBL_MAX)},
	{exact((uint64_t(1) << 54) - 1, 970), failed(DBL_MAX)},
	{exact((uint64_t(1) << 54) - 3, 970) + "." + tail + "1", value(DBL_MAX)},
	{exact(0x1ffffffffffffd, -1080) + "000" + tail + "7 9", value(0x1p-1027, " 9")},
	// The halfway point with the most significant digits, 768 of them.
	{exact((uint64_t(1) << 54) - 3, -1075), value(0x1.ffffffffffffep-1022)},
	{exact((uint64_t(1) << 54) - 3, -1075) + "1", value(0x1.fffffffffffffp-1022)},
};

TEST(pricereader, readsknownvalues)
{
	for (const Known &k : known) {
		SCOPED_TRACE(k.text.substr(0, 60));
		EXPECT_EQ(read(k.text), k.reading);
		EXPECT_TRUE(readsright(k.text));
	}
}

// A stream's own reading stops before the reader at the end of its input;
// called directly on nothing, it fails as the standard reader does.
TEST(pricereader, failsonnothing)
{
	std::istringstream in("");
	usepricereader(in);
	std::ios_base::iostate state = std::ios_base::goodbit;
	double v = untouched;
	std::use_facet<std::num_get<char>>(in.getloc())
	    .get(std::istreambuf_iterator<char>(in), {}, in, state, v);
	EXPECT_EQ(state, std::ios_base::failbit | std::ios_base::eofbit);
	EXPECT_EQ(bitsof(v), bitsof(0.0));
}

TEST(pricereader, roundscorrectlyonrandomtext)
{
	std::mt19937 rng(1215);
	const char alphabet[] = "0123456789.eE+- x/:";
	for (int i = 0; i < 200000; i++) {
		std::string text(rng() % 24, ' ');
		for (char &c : text)
			c = alphabet[rng() % (sizeof alphabet - 1)];
		ASSERT_TRUE(readsright(text)) << text;
	}
}

TEST(pricereader, roundscorrectlyonlongnumbers)
{
	std::mt19937 rng(2026);
	for (int i = 0; i < 3000; i++) {
		std::string text(1 + rng() % 1500, '0');
		for (char &c : text)
			c = char('0' + (rng() % 4 ? rng() % 10 : 0));
		text.insert(rng() % text.size(), ".");
		text += "e" + std::to_string(int(rng() % 1400) - 700);
		ASSERT_TRUE(readsright(text)) << text;
	}
}

// The number a little above or below an exact decimal, by a digit far
// beyond its last.
std::string above(const std::string &number)
{
	return number + (number.find('.') == std::string::npos ? "." : "") + tail + "10";
}

std::string below(std::string number)
{
	for (std::size_t i = number.size(); i-- > 0;) {
		if (number[i] == '.')
			continue;
		if (number[i] > '0') {
			number[i]--;
			break;
		}
		number[i] = '9';
	}
	return number + (number.find('.') == std::string::npos ? "." : "") +
	    std::string(900, '9');
}

// An odd number of 54 bits is halfway between two doubles wherever it lies
// in their normal range; the exponents reach beyond it on both sides.
TEST(pricereader, roundscorrectlynearhalfwaypoints)
{
	std::mt19937_64 rng(1075);
	for (int i = 0; i < 2000; i++) {
		uint64_t m = rng() >> 10 | uint64_t(1) << 53 | 1;
		int p = int(rng() % 2110) - 1135;
		std::string half = exact(m, p);
		for (const std::string &text : {half, above(half), below(half)})
			ASSERT_TRUE(readsright(text)) << text;
	}
}

// Text of any length, made while it is read: a head, one character
// repeated so often, and a tail.
class Longtext : public std::streambuf {
public:
	Longtext(std::string h, char r, long long n, std::string t)
	    : head(std::move(h)), c(r), count(n), tail(std::move(t))
	{
	}

protected:
	int_type underflow() override
	{
		std::size_t n;
		if (!head.empty()) {
			n = head.copy(buffer, sizeof buffer);
			head.clear();
		} else if (count > 0) {
			n = std::size_t(std::min<long long>(count, sizeof buffer));
			std::fill_n(buffer, n, c);
			count -= (long long)n;
		} else {
			n = tail.copy(buffer, sizeof buffer);
			tail.clear();
		}
		if (n == 0)
			return traits_type::eof();
		setg(buffer, buffer, buffer + n);
		return traits_type::to_int_type(buffer[0]);
	}

private:
	std::string head;
	char c;
	long long count;
	std::string tail;
	char buffer[1 << 16];
};

// A billion digits move the point a billion places; an exponent beyond that
// must still count in full.  Two billion characters take seconds, so other
// targets, which share this arithmetic, leave it out.
TEST(pricereader, addsanexponentbeyondabilliondigits)
{
	const long long zeros = 999999999;
	const struct {
		std::string end;
		Reading reading;
	} cases[] = {
		{"1e1000000009", value(1e9)},
		{"1e10000000000", failed(DBL_MAX)},
		// A halfway point in the most digits kept, then a digit that
		// rounds it up, dropped.
		{"9007199254740993" + std::string(784, '0') + "1e1000000015",
		 value(0x1.0000000000001p+53)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.end);
		Longtext text("0.", '0', zeros, c.end);
		std::istream in(&text);
		usepricereader(in);
		double v = untouched;
		in >> v;
		EXPECT_EQ((Reading{bitsof(v), in.fail(), in.eof(), ""}), c.reading);
	}
}

} // namespace
