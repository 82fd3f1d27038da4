#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "process.h"
#include "terminal.h"

namespace {

const std::string pause = "Press any key to continue . . . ";

// The program is a Windows build's, which that build names: the checkout
// built beside this test is no Windows program.
class windowsconsole : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(std::getenv("CHECKOUT_EXE"))
		    << "CHECKOUT_EXE must name a Windows checkout.exe (and "
		       "CHECKOUT_LAUNCHER wine), as the Windows builds' tests do";
	}
};

// The emulated console reads the terminal raw.
Terminal::Options console()
{
	return Terminal::Options().settings(cfmakeraw);
}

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
// after n).  It reads the terminal raw, so Enter is a carriage return, and
// it does not pass the bell on.
TEST_F(windowsconsole, attributesbecomecolours)
{
	Terminal t(console());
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

// Buys nothing, which leads straight to the pause.  Keys typed ahead come
// after the count.
void atthepause(Terminal &t, const std::string &ahead = "")
{
	t.expect("-->: ");
	t.type("0\r" + ahead);
	t.expect(pause);
}

// What the console shows after the pause prompt.
std::string afterthepause(const Terminal &t)
{
	std::string seen = withoutcursor(t.seen);
	return seen.substr(seen.find(pause) + pause.size());
}

// A Windows program shows no change of terminal mode at the pause: that it
// waits is seen only in that it goes on running.
TEST_F(windowsconsole, thepausetakesonenewkeyunechoed)
{
	Terminal t(console());
	atthepause(t, "k");
	EXPECT_TRUE(t.runsfor(2000)) << "a key typed ahead ended the pause";
	EXPECT_EQ(t.pressuntilexit("j"), exitedwith(0));
	EXPECT_EQ(afterthepause(t).find_first_of("jk"), std::string::npos)
	    << "the key was echoed: " << afterthepause(t);
}

// Whether to wait for a key depends on standard input, not on the output.
TEST_F(windowsconsole, waitsforakeywithitsoutputinafile)
{
	int file = filewith("");
	Terminal t(console().output(file));
	auto written = [file](const std::string &text) {
		for (int i = 0; i < 2000; i++) {
			if (contents(file).find(text) != std::string::npos)
				return true;
			usleep(10000);
		}
		return false;
	};
	ASSERT_TRUE(written("-->: "));
	t.type("0\r");
	ASSERT_TRUE(written(pause));
	EXPECT_TRUE(t.runsfor(2000)) << "the pause did not wait for a key";
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	close(file);
}

// The console goes on in the closing colour after the program: what the
// command interpreter writes next comes with no colour of its own.
TEST_F(windowsconsole, theclosingcolourstays)
{
	std::vector<std::string> command = programcommand();
	std::string exe = "Z:" + command.back();
	std::replace(exe.begin(), exe.end(), '/', '\\');
	command.pop_back();
	for (const std::string &word : {std::string("cmd"), std::string("/c"), exe,
	                                std::string("&"), std::string("echo"),
	                                std::string("after")})
		command.push_back(word);
	Terminal t(console().command(command));
	atthepause(t);
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	// Wine's console resets the colour itself as it closes, after all this.
	std::string after = afterthepause(t);
	EXPECT_EQ(after.substr(0, after.find("after\r\n") + 7), "\r\nafter\r\n")
	    << after;
}

} // namespace
