#include "ansi.h"
#include "console.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include <unistd.h>

namespace {

bool colour;

// The attribute has blue in bit 0 and red in bit 2; ANSI numbers its colours
// the other way round.
int ansi(unsigned bits)
{
	return int((bits & 1) << 2 | (bits & 2) | (bits & 4) >> 2);
}

} // namespace

void ansiinit()
{
	const char *nocolor = std::getenv("NO_COLOR");
	const char *term = std::getenv("TERM");

	colour = isatty(STDOUT_FILENO) && !(nocolor && *nocolor) &&
	    !(term && std::strcmp(term, "dumb") == 0);
}

void setcolor(unsigned short attributes)
{
	if (!colour)
		return;
	// The background is always written so that the colours stand on black
	// whatever the terminal's own background is.
	int fg = ansi(attributes) + (attributes & 0x08 ? 90 : 30);
	int bg = ansi(attributes >> 4) + (attributes & 0x80 ? 100 : 40);
	std::cout << "\033[" << fg << ';' << bg << 'm';
}
