#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pty.h"

namespace {

const std::string prompt = "\033[94;40m", result = "\033[92;40m",
                  question = "\033[95;40m", error = "\033[91;40m",
                  closing = "\033[96;40m";

TEST(terminal, coloursfallbetweenthetexts)
{
	Terminal t;
	t.expect("-->: ");
	t.type("1\n");
	t.expect("Enter the price of the item: ");
	t.type("19.99\n");
	t.expect("Enter the quantity: ");
	t.type("3\n");
	t.expect("n=no dis.)\r\n");
	t.type("x\n");
	t.expect("Invalid input!\a\r\n" + question);
	t.type("1 2\n");
	t.expect("Press any key to continue . . . ");
	ASSERT_TRUE(t.waitsforakey()) << "what was left of the line ended the pause";
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_EQ(t.seen,
	          prompt + "How many things is the customer buying?\r\n-->: 1\r\n" +
	              prompt + "Enter the price of the item: 19.99\r\n" +
	              "Enter the quantity: 3\r\n" + result + "The sum: 59.97\r\n" +
	              question + "Discount? (1=10% / 5=50% / n=no dis.)\r\n" +
	              "x\r\n" + result + error + "Invalid input!\a\r\n" +
	              question + "1 2\r\n" + result +
	              "The sum after discount: 53.973\r\n\r\n" + closing +
	              "Press any key to continue . . . \r\n");
	EXPECT_TRUE(t.settingsrestored());
}

struct Death {
	const char *name;
	int signal;
	const char *keys; // typed to raise it, or nullptr to send it
};

const Death deaths[] = {
	{"interrupt key", SIGINT, "\003"},
	{"terminate", SIGTERM, nullptr},
	{"hang up", SIGHUP, nullptr},
	{"quit key", SIGQUIT, "\034"},
};

TEST(terminal, signalrestoresthesettings)
{
	for (bool atpause : {false, true})
		for (const Death &d : deaths) {
			SCOPED_TRACE(std::string(d.name) + (atpause ? " at the pause"
			                                            : " at a read"));
			Terminal t;
			t.expect("-->: ");
			if (atpause) {
				t.type("0\n");
				t.expect("Press any key to continue . . . ");
				ASSERT_TRUE(t.waitsforakey());
			}
			if (d.keys)
				t.type(d.keys);
			else
				kill(t.pid, d.signal);
			EXPECT_EQ(t.ending(), killedby(d.signal));
			EXPECT_TRUE(t.settingsrestored());
		}
}

// Ctrl-Z at the pause gives the shell its terminal back as it was; fg
// takes the one-key mode again, and a key then ends the wait.
TEST(terminal, suspendedatthepause)
{
	Terminal t;
	t.expect("-->: ");
	t.type("0\n");
	t.expect("Press any key to continue . . . ");
	ASSERT_TRUE(t.waitsforakey());
	t.type("\032");
	ASSERT_TRUE(t.stopped());
	EXPECT_TRUE(t.settingsrestored());
	t.resume();
	ASSERT_TRUE(t.waitsforakey());
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_TRUE(t.settingsrestored());
}

struct Setting {
	Variable variable;
	bool coloured;
};

const Setting settings[] = {
	{{"NO_COLOR", "1"}, false},
	{{"NO_COLOR", ""}, true},
	{{"TERM", "dumb"}, false},
	{{"TERM", nullptr}, true},
};

TEST(terminal, colouronlywhenwanted)
{
	for (const Setting &s : settings) {
		SCOPED_TRACE(std::string(s.variable.name) + "=" +
		             (s.variable.value ? s.variable.value : "(unset)"));
		Terminal t({s.variable});
		t.expect("-->: ");
		t.type("0\n");
		t.expect("Press any key to continue . . . ");
		ASSERT_TRUE(t.waitsforakey());
		t.type("\n");
		EXPECT_EQ(t.ending(), exitedwith(0));
		EXPECT_EQ(t.seen.find('\033') != std::string::npos, s.coloured);
	}
}

} // namespace
