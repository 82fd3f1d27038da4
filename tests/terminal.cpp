#include "terminal.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

Ending endingof(int wstatus)
{
	return WIFEXITED(wstatus) ? exitedwith(WEXITSTATUS(wstatus))
	                          : killedby(WTERMSIG(wstatus));
}

// In the job: take the terminal's foreground, as a shell does for a job
// that it starts, unless the job leads a session of its own already; then
// become the program.
[[noreturn]] void runjob(const std::vector<Variable> &environment,
                         const std::vector<int> &ignored, bool leader,
                         std::vector<std::string> &command)
{
	for (int sig : ignored)
		signal(sig, SIG_IGN);
	if (!leader) {
		setpgid(0, 0);
		// Its new process group is still in the background, where tcsetpgrp would raise SIGTTOU
		// and stop the job. The default returns before the program starts, because an ignored
		// signal stays ignored across exec.
		signal(SIGTTOU, SIG_IGN);
		tcsetpgrp(STDIN_FILENO, getpid());
		signal(SIGTTOU, SIG_DFL);
	}
	setenv("TERM", "xterm", 1);
	unsetenv("NO_COLOR");
	for (const Variable &v : environment)
		v.value ? setenv(v.name, v.value, 1) : unsetenv(v.name);
	execprogram(command);
}

// In the shell: wait for the job, telling each signal that stops it, as a
// shell tells its user; then end as the job did.
[[noreturn]] void relay(pid_t job, int report)
{
	int status;
	for (;;) {
		// WUNTRACED makes this return for a stop as well as for an end; a stop is reported and the
		// loop waits again.
		if (waitpid(job, &status, WUNTRACED) < 0)
			continue;
		if (!WIFSTOPPED(status))
			break;
		int sig = WSTOPSIG(status);
		if (write(report, &sig, sizeof sig) != sizeof sig)
			_exit(126);
	}
	if (WIFEXITED(status))
		_exit(WEXITSTATUS(status));
	// To die of the same signal, the shell needs its default action and must not block it. A job
	// killed by signal 15 thus shows up in endingof() as killed by 15, not as an exit status.
	signal(WTERMSIG(status), SIG_DFL);
	sigset_t all;
	sigfillset(&all);
	sigprocmask(SIG_UNBLOCK, &all, nullptr);
	raise(WTERMSIG(status));
	_exit(127);
}

} // namespace

// Polls every millisecond and reads nothing from the terminal; a failed tcgetattr counts as not
// switched yet.
bool singlekeys(int terminal)
{
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		termios now;
		if (tcgetattr(terminal, &now) == 0 && !(now.c_lflag & ICANON))
			return true;
		std::this_thread::sleep_for(1ms);
	}
	return false;
}

void PrintTo(const Ending &e, std::ostream *os)
{
	// Indexed by Ending::How, so the order must match that enum.
	const char *how[] = {"exited with ", "killed by signal ", "still running "};
	*os << how[e.how] << e.value;
}

Terminal::Options &Terminal::Options::variable(const char *name, const char *value)
{
	environment.push_back({name, value});
	return *this;
}

Terminal::Options &Terminal::Options::settings(void (*f)(termios *))
{
	change = f;
	return *this;
}

Terminal::Options &Terminal::Options::ignoring(int signal)
{
	ignored.push_back(signal);
	return *this;
}

Terminal::Options &Terminal::Options::leader()
{
	leads = true;
	return *this;
}

Terminal::Options &Terminal::Options::input(int fd)
{
	in = fd;
	return *this;
}

Terminal::Options &Terminal::Options::output(int fd)
{
	out = fd;
	return *this;
}

Terminal::Options &Terminal::Options::errors(int fd)
{
	err = fd;
	return *this;
}

Terminal::Options &Terminal::Options::command(std::vector<std::string> words)
{
	argv = std::move(words);
	return *this;
}

Terminal::Terminal() : Terminal(Options())
{
}

Terminal::Terminal(const Options &options)
{
	if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
		throw std::runtime_error("openpty failed");
	if (options.change) {
		termios t;
		tcgetattr(slave, &t);
		options.change(&t);
		tcsetattr(slave, TCSANOW, &t);
	}
	// Noted after the options' change and before the fork: this is the state that
	// settingsrestored() expects to find again.
	tcgetattr(slave, &before);
	std::vector<std::string> command =
	    options.argv.empty() ? programcommand() : options.argv;
	int report[2];
	if (pipe(report) != 0)
		throw std::runtime_error("pipe failed");
	shell = fork();
	if (shell == 0) {
		close(master);
		close(report[0]);
		// Whoever calls login_tty leads the terminal's session: the shell here, or with leader()
		// the job itself after the second fork.
		if (!options.leads)
			login_tty(dup(slave));
		// A signal that dumps core must not leave files behind.
		struct rlimit none = {0, 0};
		setrlimit(RLIMIT_CORE, &none);
		pid_t job = fork();
		if (job == 0) {
			close(report[1]);
			if (options.leads)
				login_tty(dup(slave));
			// Redirections come after login_tty, which points all three standard streams at the
			// terminal and would undo them.
			if (options.in >= 0)
				dup2(options.in, STDIN_FILENO);
			if (options.out >= 0)
				dup2(options.out, STDOUT_FILENO);
			if (options.err >= 0)
				dup2(options.err, STDERR_FILENO);
			runjob(options.environment, options.ignored, options.leads, command);
		}
		// The pid must go into the pipe before relay() writes any signal, since the constructor
		// reads it as the first message.
		if (write(report[1], &job, sizeof job) != sizeof job)
			_exit(126);
		relay(job, report[1]);
	}
	// With the parent's write end closed, the read below meets end of file instead of blocking if
	// the shell ends without sending a pid.
	close(report[1]);
	reports = report[0];
	if (read(reports, &pid, sizeof pid) != sizeof pid)
		throw std::runtime_error("no job started");
}

Terminal::~Terminal()
{
	// While the shell is unreaped, the job is killed too, as killing the shell alone would leave
	// the job running.
	if (shell > 0 && waitpid(shell, nullptr, WNOHANG) == 0) {
		kill(pid, SIGKILL);
		kill(shell, SIGKILL);
		waitpid(shell, nullptr, 0);
	}
	close(master);
	close(slave);
	close(reports);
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
	mark = seen.find(text, mark) + text.size();
}

void Terminal::expectscreen(const std::string &screen,
                            std::string (*filter)(const std::string &))
{
	auto shown = [&] { return filter ? filter(seen) : seen; };
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		std::string s = shown();
		std::string::size_type n = std::min(s.size(), screen.size());
		// Compare only the length that both have: with "abc" wanted, "ab" is a good start and
		// reading goes on, while "abX" differs. Output beyond the wanted screen does not fail
		// here.
		if (s.compare(0, n, screen, 0, n) != 0) {
			// A sequence can arrive in pieces: other bytes count only
			// once no more come.
			if (!readsome(200))
				break;
		} else if (n == screen.size()) {
			// The mark counts bytes of the unfiltered record, so a later expect() looks only at
			// what arrives from now on.
			mark = seen.size();
			return;
		} else if (!readsome(10) && ended()) {
			// The program is gone and nothing more came, so the rest of the screen cannot appear.
			break;
		}
	}
	throw std::runtime_error("the screen shows \"" + shown() + "\", not \"" +
	                         screen + "\"");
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
			return !ended();
		if (ended())
			return false;
		readsome(10);
	}
	return false;
}

bool Terminal::runsfor(int milliseconds)
{
	for (auto end = clock::now() + std::chrono::milliseconds(milliseconds);
	     clock::now() < end;) {
		if (ended())
			return false;
		readsome(10);
	}
	return !ended();
}

// Whether the program has ended, leaving its status to be collected.
bool Terminal::ended()
{
	// Zeroed because waitid also succeeds when nothing has ended; si_pid then stays 0 and does not
	// match the shell. WNOWAIT leaves the status for pressuntilexit() to collect.
	siginfo_t info{};
	return waitid(P_PID, id_t(shell), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
	    info.si_pid == shell;
}

int Terminal::stopped()
{
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		pollfd p{reports, POLLIN, 0};
		if (poll(&p, 1, 0) > 0) {
			int sig;
			return read(reports, &sig, sizeof sig) == sizeof sig ? sig : 0;
		}
		// Keeps taking output while waiting, so that a full terminal buffer does not block the
		// program before it stops.
		readsome(10);
	}
	return 0;
}

void Terminal::resume()
{
	kill(pid, SIGCONT);
}

Ending Terminal::ending()
{
	return pressuntilexit("");
}

Ending Terminal::pressuntilexit(const std::string &key)
{
	int wstatus = 0;
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		if (waitpid(shell, &wstatus, WNOHANG) == shell) {
			while (readsome(0))
				;
			// Marks the shell as reaped, so the destructor leaves both processes alone.
			shell = -1;
			return endingof(wstatus);
		}
		if (!key.empty())
			type(key);
		readsome(key.empty() ? 10 : 300);
	}
	return {Ending::running, 0};
}

bool Terminal::settingsrestored()
{
	termios after;
	tcgetattr(slave, &after);
	return sameterminal(before, after);
}

std::string Terminal::unread()
{
	termios now, nowait;
	tcgetattr(slave, &now);
	nowait = now;
	// Without ICANON a line lacking its Enter can be read too, and VMIN and VTIME of 0 make read
	// return 0 at once when nothing is left, which ends the loop. The settings found are put back
	// afterwards.
	nowait.c_lflag &= ~tcflag_t(ICANON);
	nowait.c_cc[VMIN] = 0;
	nowait.c_cc[VTIME] = 0;
	tcsetattr(slave, TCSANOW, &nowait);
	std::string s;
	char buffer[256];
	for (ssize_t n; (n = read(slave, buffer, sizeof buffer)) > 0;)
		s.append(buffer, size_t(n));
	tcsetattr(slave, TCSANOW, &now);
	return s;
}

Ending Terminal::hangup()
{
	// The shell dies of the hangup and the program outlives it: become the
	// program's parent then, to see it end.  The shell is stopped first, so
	// that it cannot take the program's status before it dies.
	prctl(PR_SET_CHILD_SUBREAPER, 1);
	kill(shell, SIGSTOP);
	// Returns once the stop has taken effect; only then is the terminal closed.
	waitpid(shell, nullptr, WUNTRACED);
	close(master);
	master = -1;
	// Once the shell is dead the program is this process's child, which the waitpid on pid below
	// depends on.
	waitpid(shell, nullptr, 0);
	shell = -1;
	int wstatus;
	for (auto deadline = clock::now() + 20s; clock::now() < deadline;) {
		if (waitpid(pid, &wstatus, WNOHANG) == pid)
			return endingof(wstatus);
		std::this_thread::sleep_for(10ms);
	}
	// Out of time: the program is killed and reaped so that it does not outlive the test, yet it
	// is reported as still running.
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	return {Ending::running, 0};
}

bool Terminal::readsome(int milliseconds)
{
	return ::readsome(master, seen, milliseconds) > 0;
}
