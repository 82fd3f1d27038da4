// Feeds arbitrary bytes to the dialogue as its standard input and checks what
// it does against a model worked out with the standard reading of numbers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "checkout.h"

namespace {

// One run of the dialogue in counts. expected() fills it from the model and actual() from the real
// output, and the fuzz target compares the two field by field. actual() initialises it by
// position, so the field order matters.
struct Tally {
	long items;     // line totals written
	long discounts; // discounted totals written
	long invalid;   // error messages written
	int status;
};

const std::string pauseprompt = "Press any key to continue . . . \n";

// Reads one number as asknumber() does, dropping the rest of the line after each failure. For
// "abc" alone the first read fails short of the end and counts one error, ignore() then reaches
// the end, and the second read returns false.
template <typename T>
bool number(std::istream &in, T &value, long &invalid)
{
	while (!(in >> value)) {
		if (in.eof() || in.bad())
			return false;
		// A stream in a failed state extracts nothing, so ignore() would skip nothing without
		// this.
		in.clear();
		invalid++;
		in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
	}
	return true;
}

// The status stays 1 until every item is complete. The input "1 2.5 4 x n" gives one item, no
// discount, one error for the x and status 0.
Tally expected(const std::string &input)
{
	std::istringstream in(input);
	in.imbue(std::locale::classic());
	Tally t{0, 0, 0, 1};
	int count;
	if (!number(in, count, t.invalid))
		return t;
	// A zero or negative count asks for no items and still ends with status 0.
	for (int i = 0; i < count; i++) {
		double price;
		int quantity;
		if (!number(in, price, t.invalid) || !number(in, quantity, t.invalid))
			return t;
		t.items++;
		for (char choice;;) {
			if (!(in >> choice))
				return t;
			if (choice == '1' || choice == '5') {
				t.discounts++;
				break;
			}
			if (choice == 'n' || choice == 'N')
				break;
			t.invalid++;
		}
	}
	t.status = 0;
	return t;
}

long occurrences(const std::string &s, const std::string &what)
{
	long n = 0;
	for (auto at = s.find(what); at != std::string::npos;
	     at = s.find(what, at + what.size()))
		n++;
	return n;
}

Tally actual(const std::string &input, std::string &out)
{
	std::istringstream in(input);
	std::ostringstream o, e;
	std::streambuf *cin = std::cin.rdbuf(in.rdbuf());
	std::streambuf *cout = std::cout.rdbuf(o.rdbuf());
	std::streambuf *cerr = std::cerr.rdbuf(e.rdbuf());
	std::cin.clear();
	std::cout.clear();
	int status = checkout();
	// The buffers belong to locals, so the global streams must let go of them before this function
	// returns.
	std::cin.rdbuf(cin);
	std::cout.rdbuf(cout);
	std::cerr.rdbuf(cerr);
	out = o.str();
	// "The sum: " with its colon does not occur in the discount line, so the two counts stay
	// separate.
	return {occurrences(out, "The sum: "),
	        occurrences(out, "The sum after discount: "),
	        occurrences(out, "Invalid input!\a\n"), status};
}

bool endswith(const std::string &s, const std::string &tail)
{
	return s.size() >= tail.size() &&
	    s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

[[noreturn]] void fail(const char *what, const Tally &want, const Tally &got)
{
	std::fprintf(stderr,
	             "%s: want %ld items, %ld discounts, %ld errors, status %d; "
	             "got %ld, %ld, %ld, %d\n",
	             what, want.items, want.discounts, want.invalid, want.status,
	             got.items, got.discounts, got.invalid, got.status);
	// The abort makes the fuzzer report the input and keep it.
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// The pause must take its key from the fuzzed input, never from a
	// terminal that the fuzzer happens to run on.
	int null = open("/dev/null", O_RDONLY);
	dup2(null, STDIN_FILENO);
	close(null);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string input(reinterpret_cast<const char *>(data), size), out;
	Tally want = expected(input);
	Tally got = actual(input, out);
	if (got.items != want.items || got.discounts != want.discounts ||
	    got.invalid != want.invalid || got.status != want.status)
		fail("the dialogue differs from the model", want, got);
	// Only a completed dialogue reaches the pause, so status 0 and this ending must occur
	// together.
	if ((got.status == 0) != endswith(out, pauseprompt))
		fail("the status does not match the pause", want, got);
	return 0;
}
