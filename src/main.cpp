#include <iostream>

#include "checkout.h"
#include "console.h"

int main()
{
	// The standard streams keep buffers of their own; every point where the
	// output must be visible flushes explicitly or through the tie of std::cin.
	std::ios::sync_with_stdio(false);
	consoleinit();
	return checkout();
}
