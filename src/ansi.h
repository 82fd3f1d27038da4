#ifndef ANSI_H
#define ANSI_H

// The consoles that are terminals, a POSIX one and the web page's, show the
// colours of setcolor (console.h) as ANSI sequences.  This decides once
// whether the output wants them.
void ansiinit();

#endif
