#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "process.h"
#include "screen.h"
#include "terminal.h"
#include "transcripts.h"

namespace {

using namespace transcripts;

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

// The console turns each attribute into a colour sequence when the next text
// is drawn, and drops a change that no text followed (the result colour
// after n).  It reads the terminal raw, so Enter is a carriage return, and
// it does not pass the bell on.
TEST_F(windowsconsole, attributesbecomecolours)
{
	const Steps steps = {
	    {colour::prompt + ask, "2\n"},
	    {colour::prompt + price, "19.99\n"},
	    {quantity, "3\n"},
	    {colouredtotal("59.97"), "x\n"},
	    {colour::result + colour::error + invalid + colour::question, "1\n"},
	    {colour::result + discounted("53.973") + colour::prompt + price, "2\n"},
	    {quantity, "3\n"},
	    {colouredtotal("6"), "n\n"},
	    {colour::result + colour::closing + pauseprompt, ""},
	};
	Terminal t(console());
	play(t, wineconsole, steps);
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
}

// Buys nothing, which leads straight to the pause.  Keys typed ahead come
// after the count.
void atthepause(Terminal &t, const std::string &ahead = "")
{
	play(t, wineconsole, {{colour::prompt + ask, ""}});
	t.type("0\r" + ahead);
	t.expect(pauseprompt);
}

// What the console shows after the pause prompt.
std::string afterthepause(const Terminal &t)
{
	std::string seen = wineconsole.filter(t.seen);
	return seen.substr(seen.find(pauseprompt) + pauseprompt.size());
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

// Waits until the file holds the text; false if it has not within 20 s.
bool holds(int file, const std::string &text)
{
	for (int i = 0; i < 2000; i++) {
		if (contents(file).find(text) != std::string::npos)
			return true;
		usleep(10000);
	}
	return false;
}

// Whether to wait for a key depends on standard input, not on the output.
TEST_F(windowsconsole, waitsforakeywithitsoutputinafile)
{
	int file = filewith("");
	Terminal t(console().output(file));
	ASSERT_TRUE(holds(file, countprompt));
	t.type("0\r");
	ASSERT_TRUE(holds(file, pauseprompt));
	EXPECT_TRUE(t.runsfor(2000)) << "the pause did not wait for a key";
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	close(file);
}

// A script that pipes the items into the program in a console window: the
// answers come from the pipe or file, unechoed, the console gets the
// colours, and the pause takes the next character of that input, or none
// at its end, without waiting for a key.
TEST_F(windowsconsole, inputredirectedoutputontheconsole)
{
	const std::string shown = colour::prompt + ask + colour::prompt + price +
	                          quantity + colouredtotal("59.97") + colour::result +
	                          discounted("53.973") + colour::closing + presskey;
	const std::string answers = "1\n19.99\n3\n1\n";
	for (bool piped : {false, true}) {
		SCOPED_TRACE(piped ? "a pipe, ending at the pause" : "a file, with a key");
		int in[2];
		if (piped) {
			ASSERT_EQ(pipe(in), 0);
			ASSERT_EQ(write(in[1], answers.data(), answers.size()),
			          ssize_t(answers.size()));
			close(in[1]);
		} else {
			in[0] = filewith(answers + "k");
		}
		Terminal t(console().input(in[0]));
		close(in[0]);
		play(t, wineconsole, {{shown, ""}});
		EXPECT_EQ(t.ending(), exitedwith(0));
	}
}

// The program run by the command interpreter, with commands before and
// after it: cmd /c BEFORE & checkout.exe & AFTER.
std::vector<std::string> throughcmd(const std::vector<std::string> &before,
                                    const std::vector<std::string> &after)
{
	std::vector<std::string> command = programcommand();
	std::string exe = "Z:" + command.back();
	std::replace(exe.begin(), exe.end(), '/', '\\');
	command.back() = "cmd";
	command.push_back("/c");
	for (const std::string &word : before)
		command.push_back(word);
	if (!before.empty())
		command.push_back("&");
	command.push_back(exe);
	if (!after.empty())
		command.push_back("&");
	for (const std::string &word : after)
		command.push_back(word);
	return command;
}

// The console goes on in the closing colour after the program: what the
// command interpreter writes next comes with no colour of its own.
TEST_F(windowsconsole, theclosingcolourstays)
{
	Terminal t(console().command(throughcmd({}, {"echo", "after"})));
	atthepause(t);
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	// Wine's console resets the colour itself as it closes, after all this.
	std::string after = afterthepause(t);
	EXPECT_EQ(after.substr(0, after.find("after\r\n") + 7), "\r\nafter\r\n")
	    << after;
}

// A console whose own colours are not white on black, as cmd's color 1F
// leaves it (Wine's console on a terminal does not take the colours of its
// registry): the program's text stands on black all the same.
TEST_F(windowsconsole, coloursstandonblackonanyconsole)
{
	const Steps steps = {
	    {colour::prompt + ask, "1\n"},
	    {colour::prompt + price, "19.99\n"},
	    {quantity, "3\n"},
	    {colouredtotal("59.97"), "x\n"},
	    {colour::result + colour::error + invalid + colour::question, "5\n"},
	    {colour::result + discounted("29.985") + colour::closing + pauseprompt, ""},
	};
	Terminal t(console().command(throughcmd({"color", "1F"}, {})));
	play(t, winepaintedconsole, steps);
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
}

// Ctrl-Z and Enter end a console's input.
const std::string endofinput = "\032\r";

// Standard output and standard error on different handles: each gets its
// own text, exactly, and only the console gets colours.
TEST_F(windowsconsole, outputinafileerrorsontheconsole)
{
	int file = filewith("");
	Terminal t(console().output(file));
	ASSERT_TRUE(holds(file, countprompt));
	t.type(endofinput);
	t.expect(ended.substr(0, ended.size() - 1));
	EXPECT_EQ(t.ending(), exitedwith(1));
	EXPECT_EQ(contents(file), written(ask + "\n"));
	close(file);
}

TEST_F(windowsconsole, outputontheconsoleerrorsinafile)
{
	int file = filewith("");
	Terminal t(console().errors(file));
	play(t, wineconsole, {{colour::prompt + ask, "1\n"}, {colour::prompt + price, ""}});
	t.type(endofinput);
	EXPECT_EQ(t.ending(), exitedwith(1));
	EXPECT_EQ(contents(file), written(ended));
	EXPECT_EQ(t.seen.find("checkout:"), std::string::npos) << t.seen;
	close(file);
}

// Ctrl-C at a question ends the read there, and the program ends as at the
// end of its input.  Wine's console drops a Ctrl-C that comes while no read
// waits, so it is typed until one does.  It passes no Ctrl-C event to the
// program's handlers, and drops a Ctrl-C at the pause: what Windows does
// then (end the program with STATUS_CONTROL_C_EXIT, give the pause the key)
// cannot be seen here.
TEST_F(windowsconsole, ctrlcataquestion)
{
	Terminal t(console());
	play(t, wineconsole, {{colour::prompt + ask, "1\n"}, {colour::prompt + price, ""}});
	EXPECT_EQ(t.pressuntilexit("\003"), exitedwith(1));
	EXPECT_NO_THROW(t.expectscreen(
	    wineconsole.shows(colour::prompt + ask + "1\n" + colour::prompt + price +
	                      colour::closing + "\n" + ended),
	    wineconsole.filter));
}

} // namespace
