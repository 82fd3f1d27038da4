#ifndef CONSOLE_H
#define CONSOLE_H

// The little the dialogue needs from the console, one source file per platform.

// Makes a failed write an error that the program can report, not a silent death.
void consoleinit();

// Colours all text that follows, the echo of typed input included, with a
// Windows console character attribute.
void setcolor(unsigned short attributes);

// Waits for one new key press on a terminal; otherwise takes one character
// from the input if there is one.
void waitforkey();

// Whether the terminal that the output goes to has been closed, as when its
// window is: for a moment the writes to it may still succeed, and reach no
// one.
bool outputlost();

#endif
