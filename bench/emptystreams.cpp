// An empty program that uses the standard streams as checkout must: what
// their start-up costs on top of an empty C++ program.
#include <iostream>

int main()
{
	std::ios::sync_with_stdio(false);
	std::cout << std::flush;
	return 0;
}
