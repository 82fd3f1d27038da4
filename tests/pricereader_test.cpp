#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pricereader.h"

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
	double d;
	std::memcpy(&d, &r.bits, sizeof d);
	*os << std::hexfloat << d << (r.fail ? " fail" : "") << (r.eof ? " eof" : "")
	    << " rest \"" << r.rest.substr(0, 40) << "\"";
}

Reading readwith(const std::string &text, bool ours)
{
	std::istringstream in(text);
	if (ours)
		usepricereader(in);
	else
		in.imbue(std::locale::classic());
	double value = 12345;
	in >> value;
	Reading r{0, in.fail(), in.eof(), ""};
	std::memcpy(&r.bits, &value, sizeof value);
	in.clear();
	r.rest.assign(std::istreambuf_iterator<char>(in), {});
	return r;
}

// The exact decimal form of m * 2^p.
std::string exact(uint64_t m, int p)
{
	std::vector<int> digits; // least significant first
	for (; m; m /= 10)
		digits.push_back(int(m % 10));
	auto times = [&digits](int k) {
		int carry = 0;
		for (int &d : digits) {
			d = d * k + carry;
			carry = d / 10;
			d %= 10;
		}
		for (; carry; carry /= 10)
			digits.push_back(carry % 10);
	};
	for (int i = 0; i < p; i++)
		times(2);
	// m * 2^-n is m * 5^n / 10^n.
	for (int i = 0; i < -p; i++)
		times(5);
	int point = p < 0 ? -p : 0;
	while (int(digits.size()) <= point)
		digits.push_back(0);
	std::string text;
	for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
		if (int(digits.rend() - d) == point)
			text += '.';
		text += char('0' + *d);
	}
	return text;
}

const std::string tail(900, '0');

const std::string cases[] = {
	"19.99", "2.5e6", "584.65", "-2.5", "+3", "0", "-0", "000.000", "007",
	"2.5e", "2.5e+", "2.5E-3", "1e+0005", "-", "+", ".", "..5", "-.5",
	"+.5e-3", "5.", "5.e3", "1.2.3", "1e5e6", "1e5.5", "e5", ".e5", "0x10",
	"12abc", "1e400", "-1e400", "1e-400", "4.9406564584124654e-324",
	"1.7976931348623157e308", "1.7976931348623159e308", "   42\n", "\t\n7",
	"", "abc",
	"9007199254740993", "9007199254740993" + tail, "9007199254740993" + tail + "1",
	"1" + tail + tail, "0." + tail + "1e901",
	exact(1, -1075), exact(1, -1075) + tail + "1", exact(3, -1075),
	exact((uint64_t(1) << 54) - 1, 970), exact((uint64_t(1) << 54) - 1, 970) + "1",
	exact((uint64_t(1) << 54) - 3, 970) + tail + "1",
	exact(0x1ffffffffffffd, -1080) + "000" + tail + "7 9",
};

TEST(pricereader, readsasthestandardreadingdoes)
{
	for (const std::string &text : cases) {
		SCOPED_TRACE(text.substr(0, 60));
		EXPECT_EQ(readwith(text, true), readwith(text, false));
	}
}

TEST(pricereader, agreesonrandomtext)
{
	std::mt19937 rng(1215);
	const char alphabet[] = "0123456789.eE+- x";
	for (int i = 0; i < 200000; i++) {
		std::string text(rng() % 24, ' ');
		for (char &c : text)
			c = alphabet[rng() % (sizeof alphabet - 1)];
		ASSERT_EQ(readwith(text, true), readwith(text, false)) << text;
	}
}

TEST(pricereader, agreesonlongnumbers)
{
	std::mt19937 rng(2026);
	for (int i = 0; i < 3000; i++) {
		std::string text(1 + rng() % 1500, '0');
		for (char &c : text)
			c = char('0' + (rng() % 4 ? rng() % 10 : 0));
		text.insert(rng() % text.size(), ".");
		text += "e" + std::to_string(int(rng() % 1400) - 700);
		ASSERT_EQ(readwith(text, true), readwith(text, false)) << text;
	}
}

} // namespace
