#ifndef PROCESS_H
#define PROCESS_H

#include <string>
#include <vector>

// The program under test: CHECKOUT_EXE, started through CHECKOUT_LAUNCHER
// (such as an emulator) when that is set.
std::vector<std::string> programcommand();

struct Outcome {
	std::string out;
	std::string err;
	int status; // the exit status, or 128 plus the signal that ended it
};

// Runs the program with the given bytes as its standard input, and its
// standard output to a file of its own or to outpath.
Outcome runprogram(const std::string &input, const char *outpath = nullptr);

#endif
