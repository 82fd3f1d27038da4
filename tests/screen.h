#ifndef SCREEN_H
#define SCREEN_H

#include <string>
#include <vector>

#include "terminal.h"

// A kind of screen that shows the program's session: a session is written
// with the dialogue's texts and colour markers of transcripts.h, and with
// "\n" for the Enter key.
struct Screen {
	// The bytes that the terminal shows for the session.
	std::string (*shows)(const std::string &session);
	// The bytes that the terminal has shown, less what the screen draws of
	// its own accord.
	std::string (*filter)(const std::string &seen);
	// What the Enter key sends.
	char enter;
};

// A terminal that the program colours itself, with ANSI sequences.
extern const Screen ansiterminal;
// The same without colour, as when the program is told not to colour.
extern const Screen plainterminal;
// Wine's console on a raw terminal, which draws the attributes that the
// program sets as colours.
extern const Screen wineconsole;
// Wine's console painted white on blue, as cmd's color 1F paints it, and
// then shown from its home.
extern const Screen winepaintedconsole;

// One turn of a session: what the program shows before it waits, and the
// line typed then, which the terminal echoes.
struct Step {
	std::string shows;
	std::string types;
};
using Steps = std::vector<Step>;

// What the steps show, echo included.
std::string session(const Steps &steps);

// Plays the steps: before each line is typed, the screen must show all that
// the steps have shown so far, exactly; throws when it does not.
void play(Terminal &t, const Screen &screen, const Steps &steps);

#endif
