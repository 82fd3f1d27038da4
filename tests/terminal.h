#ifndef TERMINAL_H
#define TERMINAL_H

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

struct Variable {
	const char *name;
	const char *value; // nullptr to unset it
};

// Waits until the program on this terminal has switched it to single keys;
// false if that has not come within 20 s.
bool singlekeys(int terminal);

// How the program ended: the status it exited with, or the signal that
// killed it, as its parent sees it.
struct Ending {
	enum How { exited, killed, running } how;
	int value;

	bool operator==(const Ending &o) const
	{
		return how == o.how && value == o.value;
	}
};

inline Ending exitedwith(int status)
{
	return {Ending::exited, status};
}

inline Ending killedby(int signal)
{
	return {Ending::killed, signal};
}

void PrintTo(const Ending &e, std::ostream *os);

// The program under test on a pseudo-terminal of its own, as a shell runs
// it: a job in its own process group in the terminal's foreground, whose
// parent waits for it and then ends the same way.  The test keeps the
// terminal's far side open too, so that its settings can be read after the
// program ends.
class Terminal {
public:
	// The settings, if given, change the terminal's before the program
	// starts: cfmakeraw passes every byte on as typed, as an emulated
	// Windows console wants it.  The signals in ignored are ignored when the
	// program starts, as nohup does for SIGHUP.  A leader leads the
	// terminal's session itself, as a program that a terminal window runs
	// in place of a shell: then no shell could let it go on if it stopped.
	// Standard output goes to output where that is given, not to the
	// terminal.  The command, if given, runs in place of the program.
	explicit Terminal(std::initializer_list<Variable> environment = {},
	                  void (*settings)(termios *) = nullptr,
	                  std::initializer_list<int> ignored = {},
	                  bool leader = false, int output = -1,
	                  std::vector<std::string> command = {});
	~Terminal();

	// Reads until text has appeared since the last thing expected; throws
	// when it does not come.
	void expect(const std::string &text);
	void type(const std::string &keys);
	// Waits until the program has switched its terminal to single keys;
	// false if it ends first.
	bool waitsforakey();
	// Reads what the program writes for so long; false if it ends first.
	bool runsfor(int milliseconds);
	// Waits until the program has stopped, as after Ctrl-Z, and tells by
	// which signal; 0 if it has not stopped within 20 s.
	int stopped();
	// Lets a stopped program go on, as fg does.
	void resume();
	Ending ending();
	// Types the key again and again until the program ends.
	Ending pressuntilexit(const std::string &key);
	bool settingsrestored();
	// What was typed and is still waiting to be read, once the program has
	// ended.
	std::string unread();
	// Closes the terminal, as when its window is closed, and tells how the
	// program ended; its shell dies of the hangup.
	Ending hangup();

	pid_t pid = -1; // the program
	std::string seen;

private:
	bool readsome(int milliseconds);
	bool ended();

	pid_t shell = -1;
	int master = -1, slave = -1;
	int reports = -1; // the job's pid, then the signals that stop it
	termios before{};
	std::string::size_type mark = 0;
};

#endif
