#include <gtest/gtest.h>

#include <string>

#include "terminal.h"

namespace {

// The emulated console hides the cursor around each piece that it draws.
std::string withoutcursor(std::string s)
{
	for (const char *sequence : {"\033[?25l", "\033[?25h"}) {
		std::string::size_type at;
		while ((at = s.find(sequence)) != std::string::npos)
			s.erase(at, std::string(sequence).size());
	}
	return s;
}

// The console turns each attribute into a colour sequence when the next text
// is drawn, and drops a change that no text followed (the result colour
// after n).  It reads the terminal
// raw, so Enter is a carriage return, and it does not pass the bell on.
TEST(windowsconsole, attributesbecomecolours)
{
	Terminal t({}, cfmakeraw);
	t.expect("-->: ");
	t.type("2\r");
	t.expect("Enter the price of the item: ");
	t.type("19.99\r");
	t.expect("Enter the quantity: ");
	t.type("3\r");
	t.expect("n=no dis.)\r\n");
	t.type("x\r");
	t.expect("Invalid input!");
	t.type("1\r");
	t.expect("Enter the price of the item: ");
	t.type("2\r");
	t.expect("Enter the quantity: ");
	t.type("3\r");
	t.expect("n=no dis.)\r\n");
	t.type("n\r");
	const std::string pause = "Press any key to continue . . . ";
	t.expect(pause);
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	std::string seen = withoutcursor(t.seen);
	EXPECT_EQ(seen.substr(0, seen.find(pause) + pause.size()),
	          "\033[94mHow many things is the customer buying?\r\n-->: 2\r\n"
	          "Enter the price of the item: 19.99\r\n"
	          "Enter the quantity: 3\r\n"
	          "\033[92mThe sum: 59.97\r\n"
	          "\033[95mDiscount? (1=10% / 5=50% / n=no dis.)\r\nx\r\n"
	          "\033[91mInvalid input!\r\n"
	          "\033[95m1\r\n"
	          "\033[92mThe sum after discount: 53.973\r\n\r\n"
	          "\033[94mEnter the price of the item: 2\r\n"
	          "Enter the quantity: 3\r\n"
	          "\033[92mThe sum: 6\r\n"
	          "\033[95mDiscount? (1=10% / 5=50% / n=no dis.)\r\nn\r\n"
	          "\033[96m" + pause);
}

} // namespace
