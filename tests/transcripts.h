/*
 * Spells out what the checkout program must write, as text constants and small helpers that join
 * them into whole sessions. The table's rows use the plain texts, for runs whose output goes to a
 * pipe or file; terminal tests mix the same texts with the two-byte markers from the colour
 * namespace, which a screen turns into what it shows. Constants are built from earlier ones when
 * the program starts, so each must stay below those it uses.
 */
#ifndef TRANSCRIPTS_H
#define TRANSCRIPTS_H

#include <cstring>
#include <string>

// The dialogue's texts, and whole sessions: the bytes on standard input, and
// the exact bytes on standard output and the exit status that they must give.
namespace transcripts {

inline const std::string countquestion = "How many things is the customer buying?\n";
// Kept apart from the question because a count that cannot be read brings back this prompt alone,
// whereas price and quantity repeat their whole text.
inline const std::string countprompt = "-->: ";
inline const std::string ask = countquestion + countprompt;
// Ends without a newline, like the count prompt and the quantity. Without an echo the next text
// follows on the same line, and a session whose input ends here expects an extra newline.
inline const std::string price = "Enter the price of the item: ";
inline const std::string quantity = "Enter the quantity: ";
inline const std::string question = "Discount? (1=10% / 5=50% / n=no dis.)\n";
// A refused number gives this once and the rest of its line is dropped, but at the discount choice
// each refused character gives it: "xy" writes it twice.
inline const std::string invalid = "Invalid input!\a\n";
inline const std::string pauseprompt = "Press any key to continue . . . ";
// The line is ended once the pause has its key.
inline const std::string presskey = pauseprompt + "\n";
// Goes to standard error with exit status 1, so it is never part of a Transcript's output.
inline const std::string ended = "checkout: input ended before the checkout was complete\n";
inline const std::string unwritable = "checkout: cannot write the output\n";

// Takes the total as text, already in the form the program prints, such as "2.5e+06", so that no
// formatting in the tests can hide a wrong one.
inline std::string linetotal(const std::string &total)
{
	return "The sum: " + total + "\n";
}

// One item from its price to the discount question, provided both numbers are read at the first
// try. Sessions with a refused number join the pieces by hand.
inline std::string sum(const std::string &total)
{
	return price + quantity + linetotal(total) + question;
}

// Expected only after 1 or 5; after n the next item or the pause follows at once, without this
// line and its blank one.
inline std::string discounted(const std::string &total)
{
	return "The sum after discount: " + total + "\n\n";
}

// Where the program sets a colour, a screen holds a marker of the
// attribute, which each kind of screen (tests/screen.h) shows in its own
// way; the output on a pipe has none.
namespace colour {

// The braces make a string of exactly two characters. The attribute may equal a control character,
// as 0x0A is also a newline, so code that handles marked text must take the byte after \001
// together with it.
inline std::string marker(char attribute)
{
	return {'\001', attribute};
}

inline const std::string prompt = marker(0x09);
// Set as soon as a choice is read, even one that is refused or is n, so the error colour or the
// next prompt's colour can follow it directly.
inline const std::string result = marker(0x0A);
inline const std::string question = marker(0x0D);
inline const std::string error = marker(0x0C);
// Set before the pause prompt, and also when the input ends early, there before the newline that
// ends an open prompt line.
inline const std::string closing = marker(0x0B);

} // namespace colour

// The line total and the discount question in their colours.
inline std::string colouredtotal(const std::string &total)
{
	// The unqualified question is the text, colour::question its marker. The quantity before it
	// sets no colour of its own.
	return colour::result + linetotal(total) + colour::question + question;
}

// Every byte that is neither a discount key nor white space, which the
// choice skips.  Ctrl-Z is left out: a Windows program reads it as the end
// of its input.
inline std::string otherkeys()
{
	std::string keys;
	// Starts at 1 because strchr also finds the terminating null, so 0 would count as excluded.
	// The counter is an int, as a char could not reach 256.
	for (int c = 1; c < 256; c++)
		if (!std::strchr("15nN \t\n\v\f\r\032", c))
			keys += char(c);
	// Adds the null byte that the loop left out: 255 values less the 11 excluded, plus this one,
	// make 245 keys.
	return keys + '\0';
}

inline std::string times(int n, const std::string &text)
{
	std::string s;
	for (int i = 0; i < n; i++)
		s += text;
	return s;
}

// Where a session holds: a Windows program's text mode ends its input at a
// Ctrl-Z, wherever it comes, which elsewhere is a character like any other.
enum class Holds { everywhere, posix, windows };

struct Transcript {
	// Also names the test case, with every character but letters and digits turned into an
	// underscore, so names must still differ after that. The pipe test picks its sessions by these
	// names.
	const char *name;
	// A std::string because the input may hold null bytes, as the row with otherkeys does.
	std::string input;
	std::string output;
	// With 1, standard error must hold the ended text; with any other value it must be empty.
	int status;
	Holds where = Holds::everywhere;
};

// A finished session ends in presskey with status 0. Input left over from one answer serves the
// next: in "10" at the choice, 1 gives the discount and 0 becomes the next price, so with quantity
// 5 the sum is 0. In a quantity of 2.5, the 2 is the quantity, the point is a refused choice and
// the 5 halves the sum from 6 to 3.
inline const Transcript table[] = {
	{"the session that the README shows", "2\n19.99\n3\n1\n2.5e6\n1\nx\nn\n",
	 ask + sum("59.97") + discounted("53.973") + sum("2.5e+06") + invalid + presskey, 0},
	{"ten percent", "1\n19.99\n3\n1\n",
	 ask + sum("59.97") + discounted("53.973") + presskey, 0},
	{"fifty percent", "1\n19.99\n3\n5\n",
	 ask + sum("59.97") + discounted("29.985") + presskey, 0},
	{"no discount either case", "2\n1\n1\nn\n2\n2\nN\n",
	 ask + sum("1") + sum("4") + presskey, 0},
	{"halfway after the first rounding", "1\n584.65\n7\n1\n",
	 ask + sum("4092.55") + discounted("3683.3") + presskey, 0},
	{"line total rounded twice", "1\n0.995\n2073\nn\n",
	 ask + sum("2062.64") + presskey, 0},
	{"exponent price", "1\n2.5e6\n1\n5\n",
	 ask + sum("2.5e+06") + discounted("1.25e+06") + presskey, 0},
	{"negative price", "1\n-2.5\n4\n1\n",
	 ask + sum("-10") + discounted("-9") + presskey, 0},
	{"negative quantity", "1\n2.5\n-4\n1\n",
	 ask + sum("-10") + discounted("-9") + presskey, 0},
	{"negative zero", "3\n-2.5\n0\n1\n-0\n3\n5\n-0.0e7\n-3\nn\n",
	 ask + sum("-0") + discounted("-0") + sum("-0") + discounted("-0") +
	     sum("0") + presskey, 0},
	{"small total in exponent form", "1\n0.00003\n3\nn\n",
	 ask + sum("9e-05") + presskey, 0},
	{"six significant digits", "1\n1234567.8\n1\nn\n",
	 ask + sum("1.23457e+06") + presskey, 0},
	// Just below a halfway point: a C runtime's strtod reads these wrong.
	{"long price", "1\n10141204801825834649023672221695.9999900000000000000000\n1\nn\n",
	 ask + sum("1.01412e+31") + presskey, 0},
	{"long price with an exponent",
	 "1\n101412048018258346490236722216959999900000000000000000e-22\n1\nn\n",
	 ask + sum("1.01412e+31") + presskey, 0},
	{"long price with many zeros",
	 "1\n10141204801825834649023672221695.99999" + std::string(1000, '0') + "\n1\nn\n",
	 ask + sum("1.01412e+31") + presskey, 0},
	{"total beyond the double range", "1\n1e308\n10\n1\n",
	 ask + sum("inf") + discounted("inf") + presskey, 0},
	{"one invalid choice", "1\n1\n1\nx\n1\n",
	 ask + sum("1") + invalid + discounted("0.9") + presskey, 0},
	{"two invalid choices on a line", "1\n1\n1\nxy\n5\n",
	 ask + sum("1") + invalid + invalid + discounted("0.5") + presskey, 0},
	{"every other key is invalid", "1\n1\n1\n" + otherkeys() + "\nN\n",
	 ask + sum("1") + times(int(otherkeys().size()), invalid) + presskey, 0},
	{"leftover digit is the next price", "2\n19.99\n3\n10\n5\nn\n",
	 ask + sum("59.97") + discounted("53.973") + sum("0") + presskey, 0},
	{"leftover after n is the next price", "2\n1\n1\nn5\n2\nn\n",
	 ask + sum("1") + sum("10") + presskey, 0},
	{"fractional quantity", "1\n3\n2.5\n",
	 ask + sum("6") + invalid + discounted("3") + presskey, 0},
	{"price and quantity on one line", "1\n19.99 3\nn\n",
	 ask + sum("59.97") + presskey, 0},
	{"blank lines and tabs are skipped", "\n\n 1\n\t\n19.99\n\n3\n\nn\n",
	 ask + sum("59.97") + presskey, 0},
	{"a session typed with CR LF", "2\r\n19.99\r\n3\r\nx\r\n1\r\n2 2\r\nN\r\n",
	 ask + sum("59.97") + invalid + discounted("53.973") + sum("4") + presskey, 0},
	{"carriage returns alone between answers", "1\r19.99\r3\r5\r",
	 ask + sum("59.97") + discounted("29.985") + presskey, 0},
	{"a tab before the choice", "1\n19.99\n3\n\t1\n",
	 ask + sum("59.97") + discounted("53.973") + presskey, 0},
	{"all white space before the choice", "1\n1\n1\n \t\v\f\r\n\r5\n",
	 ask + sum("1") + discounted("0.5") + presskey, 0},
	{"count zero", "0\n", ask + presskey, 0},
	{"negative count", "-3\n", ask + presskey, 0},
	{"no base prefix", "0x10\n", ask + presskey, 0},
	{"the pause takes one character only", "0\nabc\n", ask + presskey, 0},
	{"the pause at the end of the input", "0", ask + presskey, 0},

	{"count that is not a number", "abc\n1\n2\n3\nn\n",
	 ask + invalid + countprompt + sum("6") + presskey, 0},
	{"count beyond 32 bits", "2147483648 5\n0\n",
	 ask + invalid + countprompt + presskey, 0},
	{"count below 32 bits", "-2147483649\n0\n",
	 ask + invalid + countprompt + presskey, 0},
	{"largest count with input for three items",
	 "2147483647\n1 1 n 1 1 n 1 1 n\n",
	 ask + sum("1") + sum("1") + sum("1") + price + "\n", 1},
	{"price that is only a sign", "1\n-\n2\n3\nn\n",
	 ask + price + invalid + sum("6") + presskey, 0},
	{"price that is only a point", "1\n. 7\n2\n3\nn\n",
	 ask + price + invalid + sum("6") + presskey, 0},
	{"price with its exponent cut short", "1\n2.5e\n2\n3\nn\n",
	 ask + price + invalid + sum("6") + presskey, 0},
	{"price beyond the double range", "1\n1e999\n2\n3\nn\n",
	 ask + price + invalid + sum("6") + presskey, 0},
	{"quantity keeps the price", "1\n2\nabc\n3\nn\n",
	 ask + price + quantity + invalid + quantity + linetotal("6") + question +
	     presskey, 0},
	{"quantity beyond 32 bits", "1\n2\n4294967296\n3\nn\n",
	 ask + price + quantity + invalid + quantity + linetotal("6") + question +
	     presskey, 0},

	{"no input", "", ask + "\n", 1},
	{"input ends at the price", "1\n", ask + price + "\n", 1},
	{"input ends at the quantity", "1\n2\n", ask + price + quantity + "\n", 1},
	{"input ends at the choice", "1\n2\n3\n", ask + sum("6"), 1},
	{"input ends after an invalid choice", "1\n2\n3\nx",
	 ask + sum("6") + invalid, 1},
	{"input ends after an invalid number", "1\nabc", ask + price + invalid +
	     price + "\n", 1},
	{"input ends inside a number", "1\n2.5e", ask + price + "\n", 1},

	{"Ctrl-Z ends the input at the choice", "1\n19.99\n3\032 5\n",
	 ask + sum("59.97"), 1, Holds::windows},
	{"Ctrl-Z is an invalid choice", "1\n19.99\n3\032 5\n",
	 ask + sum("59.97") + invalid + discounted("29.985") + presskey, 0, Holds::posix},
	{"Ctrl-Z ends the input inside a number", "1\n19.9\0329\n3\nn\n",
	 ask + price + quantity + "\n", 1, Holds::windows},
	{"Ctrl-Z ends a number", "1\n19.9\0329\n3\nn\n",
	 ask + price + quantity + invalid + quantity + linetotal("59.7") + question +
	     presskey, 0, Holds::posix},
	{"Ctrl-Z ends the input at once", "\0320\n", ask + "\n", 1, Holds::windows},
	{"Ctrl-Z is not a count", "\0320\n", ask + invalid + countprompt + "\n", 1,
	 Holds::posix},
};

} // namespace transcripts

#endif
