#include "console.h"
#include "ansi.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios saved, onekey;

struct Catch {
	int signal;
	void (*handler)(int);
};

void catchsignal(const Catch &c)
{
	struct sigaction sa;

	std::memset(&sa, 0, sizeof sa);
	sa.sa_handler = c.handler;
	sigemptyset(&sa.sa_mask);
	sigaction(c.signal, &sa, nullptr);
}

// A signal during the pause must not leave the terminal without echo: put
// the settings back, then die of the signal as usual.
void restoreanddie(int sig)
{
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
	signal(sig, SIG_DFL);
	raise(sig);
}

// Ctrl-Z: the shell gets its terminal back as it was.  Once the job goes on
// in the foreground, the wait goes on for a new key.
void restoreandstop(int)
{
	int error = errno;
	sigset_t stop;

	tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
	signal(SIGTSTP, SIG_DFL);
	sigemptyset(&stop);
	sigaddset(&stop, SIGTSTP);
	sigprocmask(SIG_UNBLOCK, &stop, nullptr);
	raise(SIGTSTP);
	catchsignal({SIGTSTP, restoreandstop});
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &onekey);
	errno = error;
}

const Catch catches[] = {
	{SIGINT, restoreanddie}, {SIGTERM, restoreanddie}, {SIGHUP, restoreanddie},
	{SIGQUIT, restoreanddie}, {SIGTSTP, restoreandstop},
};
const int ncatches = sizeof catches / sizeof catches[0];

// A signal that was ignored when the program started, as under nohup,
// stays ignored.
void catchsignals(struct sigaction *old)
{
	for (int i = 0; i < ncatches; i++) {
		sigaction(catches[i].signal, nullptr, &old[i]);
		if (old[i].sa_handler != SIG_IGN)
			catchsignal(catches[i]);
	}
}

void releasesignals(const struct sigaction *old)
{
	for (int i = 0; i < ncatches; i++)
		sigaction(catches[i].signal, &old[i], nullptr);
}

} // namespace

void consoleinit()
{
	signal(SIGPIPE, SIG_IGN);
	ansiinit();
}

void waitforkey()
{
	struct sigaction old[ncatches];
	char key;

	if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
		std::cin.get();
		return;
	}
	onekey = saved;
	onekey.c_lflag &= ~tcflag_t(ICANON | ECHO);
	onekey.c_cc[VMIN] = 1;
	onekey.c_cc[VTIME] = 0;
	catchsignals(old);
	// Flushing drops what is left of lines typed earlier, so that only a
	// new key ends the wait; on the way back it drops the rest of a key
	// that sends several bytes.
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &onekey);
	while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR)
		;
	tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
	releasesignals(old);
}

// Linux wakes the reader of a terminal whose far side has closed before it
// hangs the terminal up, and until then takes its writes.  The closed far
// side shows at once as a hangup to poll.
bool outputlost()
{
	struct stat st{};
	struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};

	// Where fstat fails, there is no output, and no device in st_mode.
	fstat(STDOUT_FILENO, &st);
	return S_ISCHR(st.st_mode) && poll(&out, 1, 0) == 1 && (out.revents & POLLHUP);
}
