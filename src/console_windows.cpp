#include "console.h"

#include <cstdio>
#include <iostream>

#include <conio.h>
#include <io.h>
#include <windows.h>

void consoleinit()
{
}

void setcolor(unsigned short attributes)
{
	// The console colours text as it arrives, so nothing written before the
	// change may still wait in a buffer.
	std::cout.flush();
	std::fflush(stdout);
	SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), attributes);
}

void waitforkey()
{
	if (!_isatty(_fileno(stdin))) {
		std::cin.get();
		return;
	}
	// Only a new key ends the wait, not one typed before the prompt.
	FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
	int key = _getch();
	// A function or arrow key arrives as two codes.
	if (key == 0 || key == 0xE0)
		_getch();
}

// A closed console window ends the program itself.
bool outputlost()
{
	return false;
}
