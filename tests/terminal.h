#ifndef TERMINAL_H
#define TERMINAL_H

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
	// How the program is started, each option named where it is set:
	// Terminal::Options().ignoring(SIGHUP).variable("TERM", "dumb").
	class Options {
	public:
		// Sets a variable of the program's environment, or unsets it
		// where the value is nullptr.
		Options &variable(const char *name, const char *value);
		// Changes the terminal's settings before the program starts:
		// cfmakeraw passes every byte on as typed, as an emulated Windows
		// console wants it.
		Options &settings(void (*change)(termios *));
		// Ignores the signal when the program starts, as nohup does for
		// SIGHUP.
		Options &ignoring(int signal);
		// Lets the program lead the terminal's session itself, as a
		// program that a terminal window runs in place of a shell: then no
		// shell could let it go on if it stopped.
		Options &leader();
		// Takes standard input from here, not from the terminal.
		Options &input(int fd);
		// Sends standard output here, not to the terminal.
		Options &output(int fd);
		// Sends standard error here, not to the terminal.
		Options &errors(int fd);
		// Runs this in place of the program.
		Options &command(std::vector<std::string> words);

	private:
		friend class Terminal;
		std::vector<Variable> environment;
		void (*change)(termios *) = nullptr;
		std::vector<int> ignored;
		bool leads = false;
		int in = -1;
		int out = -1;
		int err = -1;
		std::vector<std::string> argv;
	};

	Terminal();
	explicit Terminal(const Options &options);
	~Terminal();

	// Reads until text has appeared since the last thing expected; throws
	// when it does not come.
	void expect(const std::string &text);
	// Reads until all that the terminal has shown, through the filter,
	// begins with the screen; throws as soon as it shows something else,
	// or when it has not shown all of it within 20 s.
	void expectscreen(const std::string &screen,
	                  std::string (*filter)(const std::string &));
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
