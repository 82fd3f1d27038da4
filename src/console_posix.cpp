#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <termios.h>
#include <unistd.h>

namespace {

bool colour;
struct termios saved;
const int fatal[] = {SIGINT, SIGTERM, SIGHUP};

bool wantcolour()
{
	const char *nocolor = std::getenv("NO_COLOR");
	const char *term = std::getenv("TERM");

	return isatty(STDOUT_FILENO) && !(nocolor && *nocolor) &&
	    !(term && std::strcmp(term, "dumb") == 0);
}

// The attribute has blue in bit 0 and red in bit 2; ANSI numbers its colours
// the other way round.
int ansi(unsigned bits)
{
	return (bits & 1) << 2 | (bits & 2) | (bits & 4) >> 2;
}

// A signal during the pause must not leave the terminal without echo: put
// the settings back, then die of the signal as usual.
void restoreanddie(int sig)
{
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
	signal(sig, SIG_DFL);
	raise(sig);
}

void catchfatal(struct sigaction *old)
{
	struct sigaction sa;

	std::memset(&sa, 0, sizeof sa);
	sa.sa_handler = restoreanddie;
	sigemptyset(&sa.sa_mask);
	for (int i = 0; i < 3; i++) {
		sigaction(fatal[i], nullptr, &old[i]);
		if (old[i].sa_handler != SIG_IGN)
			sigaction(fatal[i], &sa, nullptr);
	}
}

void releasefatal(const struct sigaction *old)
{
	for (int i = 0; i < 3; i++)
		sigaction(fatal[i], &old[i], nullptr);
}

} // namespace

void consoleinit()
{
	signal(SIGPIPE, SIG_IGN);
	colour = wantcolour();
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

void waitforkey()
{
	struct sigaction old[3];
	char key;

	if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
		std::cin.get();
		return;
	}
	struct termios raw = saved;
	raw.c_lflag &= ~(ICANON | ECHO);
	raw.c_cc[VMIN] = 1;
	raw.c_cc[VTIME] = 0;
	catchfatal(old);
	// Flushing drops what is left of lines typed earlier, so that only a
	// new key ends the wait; on the way back it drops the rest of a key
	// that sends several bytes.
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
	while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR)
		;
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
	releasefatal(old);
}
