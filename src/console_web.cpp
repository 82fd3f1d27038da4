#include "console.h"
#include "ansi.h"

#include <iostream>

#include <unistd.h>

// The web page's terminal: like a terminal's driver it echoes and edits the
// lines typed, which the program reads from its standard input.  Returns
// the first byte of one key pressed after the call, what was typed before
// it dropped, or -1 where the terminal has no key to give.
__attribute__((import_module("page"), import_name("readkey"))) int readkey();

// Where a reader of a terminal would block, the page unwinds the program's
// stack into this buffer and winds it back once the line or the key has
// come (binaryen's Asyncify, which the build applies): the next byte to
// keep, the end, and the room.  The build exports its address, as the page
// may call no function of a WASI command: each would run its constructors.
struct Unwound {
	unsigned char *next;
	unsigned char *end;
	unsigned char room[16384];
};
extern "C" Unwound unwound;
Unwound unwound = {unwound.room, unwound.room + sizeof unwound.room, {}};

void consoleinit()
{
	ansiinit();
}

void waitforkey()
{
	if (!isatty(STDIN_FILENO)) {
		std::cin.get();
		return;
	}
	readkey();
}

// A WASI stream whose reader has gone fails the write, which the dialogue
// reports; there is no hangup that writes would outrun.
bool outputlost()
{
	return false;
}
