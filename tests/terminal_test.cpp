#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "process.h"

namespace {

using namespace std::chrono_literals;

const std::string prompt = "\033[94;40m", result = "\033[92;40m",
                  question = "\033[95;40m", error = "\033[91;40m",
                  closing = "\033[96;40m";

struct Variable {
	const char *name;
	const char *value; // nullptr to unset it
};

bool sameterminal(const termios &a, const termios &b)
{
	return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
	    a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
	    std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// The program on a pseudo-terminal of its own.  The test keeps the terminal's
// far side open too, so that its settings can be read after the program ends.
class Terminal {
public:
	explicit Terminal(std::initializer_list<Variable> environment = {})
	{
		if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
			throw std::runtime_error("openpty failed");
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
			std::vector<char *> argv;
			for (std::string &arg : command)
				argv.push_back(&arg[0]);
			argv.push_back(nullptr);
			execvp(argv[0], argv.data());
			_exit(127);
		}
	}

	~Terminal()
	{
		if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		close(master);
		close(slave);
	}

	// Reads until text has appeared since the last thing expected.
	void expect(const std::string &text)
	{
		auto deadline = std::chrono::steady_clock::now() + 10s;
		while (seen.find(text, mark) == std::string::npos) {
			if (std::chrono::steady_clock::now() > deadline)
				throw std::runtime_error("no \"" + text + "\" in \"" +
				                         seen + "\"");
			readsome(100);
		}
		mark = seen.find(text, mark) + text.size();
	}

	void type(const std::string &keys)
	{
		ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
	}

	// Waits until the program has switched its terminal to single keys.
	bool waitsforakey()
	{
		for (auto deadline = std::chrono::steady_clock::now() + 10s;
		     std::chrono::steady_clock::now() < deadline;) {
			termios now;
			tcgetattr(slave, &now);
			if (!(now.c_lflag & ICANON))
				return waitpid(pid, nullptr, WNOHANG) == 0;
			readsome(10);
		}
		return false;
	}

	// The exit status, or 128 plus the signal that ended the program.
	int status()
	{
		int wstatus = 0;
		for (auto deadline = std::chrono::steady_clock::now() + 10s;
		     std::chrono::steady_clock::now() < deadline;) {
			if (waitpid(pid, &wstatus, WNOHANG) == pid) {
				while (readsome(0))
					;
				pid = -1;
				return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
				                          : 128 + WTERMSIG(wstatus);
			}
			readsome(10);
		}
		return -1;
	}

	bool settingsrestored()
	{
		termios after;
		tcgetattr(slave, &after);
		return sameterminal(before, after);
	}

	pid_t pid = -1;
	std::string seen;

private:
	bool readsome(int milliseconds)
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

	int master = -1, slave = -1;
	termios before{};
	std::string::size_type mark = 0;
};

TEST(terminal, coloursfallbetweenthetexts)
{
	Terminal t;
	t.expect("-->: ");
	t.type("1\n");
	t.expect("Enter the price of the item: ");
	t.type("19.99\n");
	t.expect("Enter the quantity: ");
	t.type("3\n");
	t.expect("n=no dis.)\r\n");
	t.type("x\n");
	t.expect("Invalid input!\a\r\n" + question);
	t.type("1 2\n");
	t.expect("Press any key to continue . . . ");
	ASSERT_TRUE(t.waitsforakey()) << "what was left of the line ended the pause";
	t.type("k");
	EXPECT_EQ(t.status(), 0);
	EXPECT_EQ(t.seen,
	          prompt + "How many things is the customer buying?\r\n-->: 1\r\n" +
	              prompt + "Enter the price of the item: 19.99\r\n" +
	              "Enter the quantity: 3\r\n" + result + "The sum: 59.97\r\n" +
	              question + "Discount? (1=10% / 5=50% / n=no dis.)\r\n" +
	              "x\r\n" + result + error + "Invalid input!\a\r\n" +
	              question + "1 2\r\n" + result +
	              "The sum after discount: 53.973\r\n\r\n" + closing +
	              "Press any key to continue . . . \r\n");
	EXPECT_TRUE(t.settingsrestored());
}

struct Death {
	const char *name;
	int signal;
	const char *keys; // typed to raise it, or nullptr to send it
};

const Death deaths[] = {
	{"interrupt key", SIGINT, "\003"},
	{"terminate", SIGTERM, nullptr},
	{"hang up", SIGHUP, nullptr},
};

TEST(terminal, signalatthepauserestoresthesettings)
{
	for (const Death &d : deaths) {
		SCOPED_TRACE(d.name);
		Terminal t;
		t.expect("-->: ");
		t.type("0\n");
		t.expect("Press any key to continue . . . ");
		ASSERT_TRUE(t.waitsforakey());
		if (d.keys)
			t.type(d.keys);
		else
			kill(t.pid, d.signal);
		EXPECT_EQ(t.status(), 128 + d.signal);
		EXPECT_TRUE(t.settingsrestored());
	}
}

struct Setting {
	Variable variable;
	bool coloured;
};

const Setting settings[] = {
	{{"NO_COLOR", "1"}, false},
	{{"NO_COLOR", ""}, true},
	{{"TERM", "dumb"}, false},
	{{"TERM", nullptr}, true},
};

TEST(terminal, colouronlywhenwanted)
{
	for (const Setting &s : settings) {
		SCOPED_TRACE(std::string(s.variable.name) + "=" +
		             (s.variable.value ? s.variable.value : "(unset)"));
		Terminal t({s.variable});
		t.expect("-->: ");
		t.type("0\n");
		t.expect("Press any key to continue . . . ");
		ASSERT_TRUE(t.waitsforakey());
		t.type("\n");
		EXPECT_EQ(t.status(), 0);
		EXPECT_EQ(t.seen.find('\033') != std::string::npos, s.coloured);
	}
}

} // namespace
