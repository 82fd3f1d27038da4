/*
 * Runs the program under test in a child process on a pseudo-terminal and drives it from the
 * master side, as a user at a keyboard would. The constructor notes the slave's settings and
 * forks; the tests then type keys, while the waiting methods gather output into one growing record
 * and give up after 20 seconds. The parent keeps the slave open, so it can read the terminal's
 * mode during and after the run.
 */
#include "pty.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "process.h"

namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

bool sameterminal(const termios &a, const termios &b)
{
	return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
	    a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
	    std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

} // namespace

Terminal::Terminal(std::initializer_list<Variable> environment, bool raw)
{
	if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
		throw std::runtime_error("openpty failed");
	if (raw) {
		termios t;
		tcgetattr(slave, &t);
		cfmakeraw(&t);
		tcsetattr(slave, TCSANOW, &t);
	}
	// Taken after any switch to raw and before the fork, so that settingsrestored() compares with
	// exactly what the program was given.
	tcgetattr(slave, &before);
	std::vector<std::string> command = programcommand();
	pid = fork();
	if (pid == 0) {
		close(master);
		login_tty(dup(slave));
		setenv("TERM", "xterm", 1);
		unsetenv("NO_COLOR");
		for (const Variable &v : environment)
			v.value ? setenv(v.name, v.value, 1) : unsetenv(v.name);
		execprogram(command);
	}
}

Terminal::~Terminal()
{
	// A result of 0 means the child still runs; one that has already ended is reaped by this very
	// call.
	if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	close(master);
	close(slave);
}

void Terminal::expect(const std::string &text)
{
	auto deadline = clock::now() + 20s;
	while (seen.find(text, mark) == std::string::npos) {
		if (clock::now() > deadline)
			throw std::runtime_error("no \"" + text + "\" in \"" + seen +
			                         "\"");
		readsome(100);
	}
	// Moving past the match keeps it from counting twice: with "ab ab" seen, expecting "ab" twice
	// leaves the mark at 2, then at 5.
	mark = seen.find(text, mark) + text.size();
}

void Terminal::type(const std::string &keys)
{
	if (write(master, keys.data(), keys.size()) != ssize_t(keys.size()))
		throw std::runtime_error("cannot type");
}

bool Terminal::waitsforakey()
{
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		termios now;
		tcgetattr(slave, &now);
		if (!(now.c_lflag & ICANON))
			return waitpid(pid, nullptr, WNOHANG) == 0;
		readsome(10);
	}
	return false;
}

int Terminal::status()
{
	return pressuntilexit("");
}

int Terminal::pressuntilexit(const std::string &key)
{
	int wstatus = 0;
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		if (waitpid(pid, &wstatus, WNOHANG) == pid) {
			// Output written just before the exit may still wait in the terminal; collect it
			// without blocking.
			while (readsome(0))
				;
			// The child is reaped, so the destructor must neither wait for this pid nor kill it.
			pid = -1;
			return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
			                          : 128 + WTERMSIG(wstatus);
		}
		if (!key.empty())
			type(key);
		readsome(key.empty() ? 10 : 300);
	}
	return -1;
}

bool Terminal::settingsrestored()
{
	termios after;
	tcgetattr(slave, &after);
	return sameterminal(before, after);
}

bool Terminal::readsome(int milliseconds)
{
	pollfd p{master, POLLIN, 0};
	if (poll(&p, 1, milliseconds) <= 0)
		return false;
	char buffer[4096];
	ssize_t n = read(master, buffer, sizeof buffer);
	if (n <= 0)
		return false;
	seen.append(buffer, size_t(n));
	return true;
}
