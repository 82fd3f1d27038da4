#ifndef PROCESS_H
#define PROCESS_H

#include <functional>
#include <string>

#include <sys/types.h>
#include <vector>

// Whether the program under test is a Windows program (CHECKOUT_WINDOWS is
// set): its text mode writes each newline as CR LF, and a Ctrl-Z ends its
// input wherever it comes.
bool windowsprogram();
// The bytes that the program under test writes for the text.
std::string written(const std::string &text);

// An unnamed file that holds the bytes, open at its start.
int filewith(const std::string &bytes);
// All that the file holds.
std::string contents(int fd);
// Appends to seen what comes on fd within the time: the number of bytes
// read, 0 when none came, -1 when fd has ended.
ssize_t readsome(int fd, std::string &seen, int milliseconds);

// The program under test: the one built beside the tests, or CHECKOUT_EXE
// where that is set, started through CHECKOUT_LAUNCHER (such as an
// emulator) where that is set.
std::vector<std::string> programcommand();

// In a child process: becomes the command that programcommand gave.
[[noreturn]] void execprogram(std::vector<std::string> &command);

struct Outcome {
	std::string out;
	std::string err;
	int status; // the exit status, 128 plus the signal that ended it, or -1
	            // when it did not end within a minute
};

// Runs the program with the given bytes as its standard input, and its
// standard output to a file of its own or to outpath.
Outcome runprogram(const std::string &input, const char *outpath = nullptr);

// Runs the program with the given bytes in a pipe as its standard input and
// its standard output into a pipe; the output must fit the pipe.
Outcome runpiped(const std::string &input);

// Runs the program on the given descriptors (-1 for a closed one), calling
// during with its process while it runs, and inchild in its process just
// before it becomes the program; out is left empty.
Outcome runwith(int in, int out,
                const std::function<void(pid_t)> &during = {},
                const std::function<void()> &inchild = {});

#endif
