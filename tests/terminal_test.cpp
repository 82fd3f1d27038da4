#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <pty.h>
#include <unistd.h>

#include "process.h"
#include "screen.h"
#include "terminal.h"
#include "transcripts.h"

namespace {

using namespace transcripts;

// Buys nothing, which leads straight to the pause, and waits until the
// program takes single keys.  Keys typed ahead come after the count.
bool atthepause(Terminal &t, const Screen &screen = ansiterminal,
                const std::string &ahead = "")
{
	play(t, screen, {{colour::prompt + ask, ""}});
	t.type("0\n" + ahead);
	t.expect(pauseprompt);
	return t.waitsforakey();
}

TEST(terminal, coloursfallbetweenthetexts)
{
	const Steps steps = {
	    {colour::prompt + ask, "1\n"},
	    {colour::prompt + price, "19.99\n"},
	    {quantity, "3\n"},
	    {colouredtotal("59.97"), "x\n"},
	    {colour::result + colour::error + invalid + colour::question, "1 2\n"},
	    {colour::result + discounted("53.973") + colour::closing + pauseprompt, ""},
	};
	Terminal t;
	play(t, ansiterminal, steps);
	ASSERT_TRUE(t.waitsforakey()) << "what was left of the line ended the pause";
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_EQ(t.seen, ansiterminal.shows(session(steps) + "\n"));
	EXPECT_TRUE(t.settingsrestored());
}

// Every item sets its colours anew, not only the first.
TEST(terminal, colourseveryitem)
{
	const Steps steps = {
	    {colour::prompt + ask, "2\n"},
	    {colour::prompt + price, "2\n"},
	    {quantity, "3\n"},
	    {colouredtotal("6"), "5\n"},
	    {colour::result + discounted("3") + colour::prompt + price, "2\n"},
	    {quantity, "3\n"},
	    {colouredtotal("6"), "n\n"},
	    {colour::result + colour::closing + pauseprompt, ""},
	};
	Terminal t;
	play(t, ansiterminal, steps);
	ASSERT_TRUE(t.waitsforakey());
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_EQ(t.seen, ansiterminal.shows(session(steps) + "\n"));
}

// After a number that cannot be read, the error in its colour, then the
// prompt again in its own.
TEST(terminal, coloursafteranunreadablenumber)
{
	const Steps steps = {
	    {colour::prompt + ask, "abc\n"},
	    {colour::error + invalid + colour::prompt + countprompt, "1\n"},
	    {colour::prompt + price, "x\n"},
	    {colour::error + invalid + colour::prompt + price, "2 3\n"},
	    {quantity + colouredtotal("6"), ""},
	};
	Terminal t;
	play(t, ansiterminal, steps);
	t.type("\004");
	EXPECT_EQ(t.ending(), exitedwith(1));
	EXPECT_EQ(t.seen, ansiterminal.shows(session(steps) + colour::closing + ended));
}

struct End {
	const char *where;
	const char *keys; // typed before the input ends
	std::string tail; // the end of what the terminal shows
};

// Wherever the input ends, the line that the program leaves open is ended
// and the closing colour is set before it goes.  The terminal echoes keys
// typed ahead as it takes them in, which on a busy machine can be after
// the program has written what comes before its next read: each tail
// begins with what the program writes once it has read the last line.
const End ends[] = {
	{"at the count", "", countprompt + colour::closing + "\n" + ended},
	{"at the price", "1\n", price + colour::closing + "\n" + ended},
	{"at the quantity", "1\n2\n", quantity + colour::closing + "\n" + ended},
	{"at the choice", "1\n2 3\nx\n",
	 colour::result + colour::error + invalid + colour::question +
	     colour::closing + ended},
};

TEST(terminal, endofinput)
{
	for (const End &e : ends) {
		SCOPED_TRACE(e.where);
		Terminal t;
		play(t, ansiterminal, {{colour::prompt + ask, e.keys}});
		t.type("\004");
		EXPECT_EQ(t.ending(), exitedwith(1));
		const std::string tail = ansiterminal.shows(e.tail);
		ASSERT_GE(t.seen.size(), tail.size());
		EXPECT_EQ(t.seen.substr(t.seen.size() - tail.size()), tail);
	}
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
			if (atpause)
				ASSERT_TRUE(atthepause(t));
			else
				play(t, ansiterminal, {{colour::prompt + ask, ""}});
			if (d.keys)
				t.type(d.keys);
			else
				kill(t.pid, d.signal);
			EXPECT_EQ(t.ending(), killedby(d.signal));
			EXPECT_TRUE(t.settingsrestored());
		}
}

// Ctrl-Z at the pause gives the shell its terminal back as it was; fg
// takes the one-key mode again, as often as it happens, and a key then
// ends the wait.
TEST(terminal, suspendedatthepause)
{
	Terminal t;
	ASSERT_TRUE(atthepause(t));
	for (int i = 0; i < 2; i++) {
		t.type("\032");
		ASSERT_EQ(t.stopped(), SIGTSTP);
		EXPECT_TRUE(t.settingsrestored());
		t.resume();
		ASSERT_TRUE(t.waitsforakey());
	}
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_TRUE(t.settingsrestored());
}

// A program that leads its terminal's session, as in a terminal window
// opened on it, has no shell that could let it go on: Ctrl-Z at the pause
// must not stop it for good, and a key then ends it.
TEST(terminal, ctrlzcannotstranditsownsession)
{
	Terminal t(Terminal::Options().leader());
	ASSERT_TRUE(atthepause(t));
	t.type("\032");
	EXPECT_EQ(t.pressuntilexit("k"), exitedwith(0));
	EXPECT_TRUE(t.settingsrestored());
}

// Signals that were ignored when the program started, as nohup ignores
// SIGHUP, stay ignored at the pause, where it catches the others.
TEST(terminal, ignoredsignalsstayignored)
{
	for (const Death &d : deaths) {
		SCOPED_TRACE(d.name);
		Terminal t(Terminal::Options().ignoring(d.signal).ignoring(SIGTSTP));
		ASSERT_TRUE(atthepause(t));
		if (d.keys)
			t.type(d.keys);
		else
			kill(t.pid, d.signal);
		t.type("\032");
		t.type("k");
		EXPECT_EQ(t.ending(), exitedwith(0));
		EXPECT_TRUE(t.settingsrestored());
	}
}

// Only a key typed once the pause has begun ends it: not one typed ahead,
// and of a key that sends several bytes, such as an arrow, nothing is left
// for the shell.
TEST(terminal, thepausetakesonenewkey)
{
	Terminal t;
	ASSERT_TRUE(atthepause(t, ansiterminal, "k")) << "a key typed ahead ended the pause";
	t.type("\033[A");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_EQ(t.unread(), "");
	EXPECT_TRUE(t.settingsrestored());
}

// A terminal whose reads return at once, however little has been typed
// (stty min 0), as a program may leave it.
TEST(terminal, thepausewaitswhatevertheterminalwasset)
{
	Terminal t(Terminal::Options().settings([](termios *s) {
		s->c_cc[VMIN] = 0;
		s->c_cc[VTIME] = 0;
	}));
	ASSERT_TRUE(atthepause(t)) << "the pause ended without a key";
	t.type("k");
	EXPECT_EQ(t.ending(), exitedwith(0));
	EXPECT_EQ(t.unread(), "");
	EXPECT_TRUE(t.settingsrestored());
}

// Closing the terminal of a program that ignores hangups (nohup) ends the
// pause, also when the program is suspended at the time: its stopped job is
// orphaned then and told to go on.  The line that ends the pause can no
// longer be written, hence status 2.
TEST(terminal, hangupendsthepause)
{
	for (bool suspended : {false, true}) {
		SCOPED_TRACE(suspended ? "suspended" : "waiting");
		// A sanitized build's leak check at exit stops the program's threads
		// from a helper process, which can wait for ever once the hangup
		// has orphaned the job; leaks are not what this is about.
		Terminal t(Terminal::Options()
		               .variable("ASAN_OPTIONS", "detect_leaks=0")
		               .ignoring(SIGHUP));
		ASSERT_TRUE(atthepause(t));
		if (suspended) {
			t.type("\032");
			ASSERT_EQ(t.stopped(), SIGTSTP);
		}
		EXPECT_EQ(t.hangup(), exitedwith(2));
	}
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
		Terminal t(Terminal::Options().variable(s.variable.name, s.variable.value));
		ASSERT_TRUE(atthepause(t, s.coloured ? ansiterminal : plainterminal));
		t.type("\n");
		EXPECT_EQ(t.ending(), exitedwith(0));
		EXPECT_EQ(t.seen.find('\033') != std::string::npos, s.coloured);
	}
}

// Whether colour is written when only one of standard input and output is
// a terminal, the other a file.
bool colouredwith(bool outputonterminal)
{
	int master, slave;
	if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
		throw std::runtime_error("openpty failed");
	int file = filewith(outputonterminal ? "0\n" : "");
	// On a terminal, input arrives typed; the pause then wants a key.
	if (!outputonterminal && write(master, "0\n", 2) != 2)
		throw std::runtime_error("cannot type");
	setenv("TERM", "xterm", 1);
	unsetenv("NO_COLOR");
	Outcome o = runwith(outputonterminal ? file : slave,
	                    outputonterminal ? slave : file, [&](pid_t) {
		if (outputonterminal)
			return;
		if (!singlekeys(slave) || write(master, "k", 1) != 1)
			throw std::runtime_error("cannot type");
	});
	// The terminal hands the program's output on in pieces, the last of
	// them once its other side has closed.
	close(slave);
	std::string out;
	if (outputonterminal)
		while (readsome(master, out, 1000) > 0) {
		}
	else
		out = contents(file);
	close(file);
	close(master);
	const std::string shown = outputonterminal ? plainterminal.shows(ask) : ask;
	if (o.status != 0 || out.find(shown) == std::string::npos)
		throw std::runtime_error("the session did not run");
	return out.find('\033') != std::string::npos;
}

TEST(terminal, colourfollowsstandardoutput)
{
	EXPECT_TRUE(colouredwith(true));
	EXPECT_FALSE(colouredwith(false));
}

} // namespace
