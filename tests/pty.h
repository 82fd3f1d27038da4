#ifndef PTY_H
#define PTY_H

#include <initializer_list>
#include <string>

#include <sys/types.h>
#include <termios.h>

struct Variable {
	const char *name;
	const char *value; // nullptr to unset it
};

// The program under test on a pseudo-terminal of its own.  The test keeps
// the terminal's far side open too, so that its settings can be read after
// the program ends.
class Terminal {
public:
	// A raw terminal passes every byte on as typed, as an emulated Windows
	// console wants it.
	explicit Terminal(std::initializer_list<Variable> environment = {},
	                  bool raw = false);
	~Terminal();

	// Reads until text has appeared since the last thing expected; throws
	// when it does not come.
	void expect(const std::string &text);
	void type(const std::string &keys);
	// Waits until the program has switched its terminal to single keys.
	bool waitsforakey();
	// The exit status, or 128 plus the signal that ended the program; -1
	// when it does not end in time.
	int status();
	// Types the key again and again until the program ends, and returns its
	// status as status() does.
	int pressuntilexit(const std::string &key);
	bool settingsrestored();

	pid_t pid = -1;
	std::string seen;

private:
	bool readsome(int milliseconds);

	int master = -1, slave = -1;
	termios before{};
	std::string::size_type mark = 0;
};

#endif
