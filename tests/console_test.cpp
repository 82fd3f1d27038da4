#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "checkout.h"
#include "console.h"

namespace {

// What standard output is, made by the case, which also closes what it
// must; the descriptor returned becomes standard output.
struct Output {
	const char *name;
	int (*open)(int &other);
	bool lost;
};

const Output outputs[] = {
	{"a terminal", [](int &master) {
		 int slave;
		 openpty(&master, &slave, nullptr, nullptr, nullptr);
		 return slave;
	 }, false},
	{"a closed terminal", [](int &master) {
		 int slave;
		 openpty(&master, &slave, nullptr, nullptr, nullptr);
		 close(master);
		 master = -1;
		 return slave;
	 }, true},
	{"a pipe", [](int &reader) {
		 int p[2];
		 if (pipe(p) != 0)
			 return -1;
		 reader = p[0];
		 return p[1];
	 }, false},
	// Not ready for writing, so poll tells nothing.
	{"a full terminal", [](int &master) {
		 int slave;
		 openpty(&master, &slave, nullptr, nullptr, nullptr);
		 fcntl(slave, F_SETFL, O_NONBLOCK);
		 while (write(slave, "x", 1) == 1)
			 ;
		 return slave;
	 }, false},
	// Its writes fail once the peer has gone, which tells that.
	{"a socket whose peer has gone", [](int &peer) {
		 int s[2];
		 if (socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0)
			 return -1;
		 close(s[1]);
		 peer = -1;
		 return s[0];
	 }, false},
	{"/dev/null", [](int &other) {
		 other = -1;
		 return open("/dev/null", O_WRONLY);
	 }, false},
};

// Runs the function with the output of the case as standard output.
template <class Function>
void onoutput(const Output &o, Function f)
{
	int other = -1;
	int fd = o.open(other);
	ASSERT_GE(fd, 0);
	int saved = dup(STDOUT_FILENO);
	dup2(fd, STDOUT_FILENO);
	f();
	dup2(saved, STDOUT_FILENO);
	close(saved);
	close(fd);
	if (other >= 0)
		close(other);
}

TEST(console, outputlostonlyoncetheterminalhasclosed)
{
	for (const Output &o : outputs) {
		SCOPED_TRACE(o.name);
		bool lost = false;
		onoutput(o, [&] { lost = outputlost(); });
		EXPECT_EQ(lost, o.lost);
	}
}

// For a moment after a terminal closes, Linux still takes the writes to
// it, which reach no one: a checkout whose every write succeeded fails all
// the same then.  The streams here take every write, as that terminal does.
TEST(console, checkoutfailsonceitsterminalhasclosed)
{
	for (const Output &o : outputs) {
		SCOPED_TRACE(o.name);
		std::istringstream in("0\n");
		std::ostringstream shown, errors;
		std::streambuf *cin = std::cin.rdbuf(in.rdbuf());
		std::streambuf *cout = std::cout.rdbuf(shown.rdbuf());
		std::streambuf *cerr = std::cerr.rdbuf(errors.rdbuf());
		int input = dup(STDIN_FILENO);
		int null = open("/dev/null", O_RDONLY);
		dup2(null, STDIN_FILENO);
		int status = -1;
		onoutput(o, [&] { status = checkout(); });
		dup2(input, STDIN_FILENO);
		close(input);
		close(null);
		std::cin.rdbuf(cin);
		std::cout.rdbuf(cout);
		std::cerr.rdbuf(cerr);
		EXPECT_EQ(status, o.lost ? 2 : 0);
		EXPECT_EQ(errors.str(), o.lost ? "checkout: cannot write the output\n" : "");
		EXPECT_NE(shown.str().find("Press any key"), std::string::npos);
	}
}

} // namespace
