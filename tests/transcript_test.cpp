#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "process.h"
#include "transcripts.h"

namespace transcripts {

void PrintTo(const Transcript &t, std::ostream *os)
{
	*os << t.name;
}

} // namespace transcripts

namespace {

using transcripts::Holds;
using transcripts::Transcript;

// A run that names a locale must have it, or it would run in the C locale
// and show nothing; the German one must write numbers its own way.  A
// failure here fails the whole run, whose tests are then left out.
class Locale : public testing::Environment {
	void SetUp() override
	{
		const char *name = std::getenv("LC_ALL");
		if (!name || !*name)
			return;
		ASSERT_TRUE(std::setlocale(LC_ALL, ""))
		    << "the locale " << name << " is missing (LOCPATH: "
		    << (std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "unset") << ")";
		std::setlocale(LC_ALL, "C");
		if (std::string(name) != "de_DE.UTF-8")
			return;
		std::ostringstream s;
		s.imbue(std::locale(""));
		s << 4092.55;
		ASSERT_EQ(s.str(), "4.092,55") << "the locale " << name << " is not German";
	}
};

const testing::Environment *const localecheck =
    testing::AddGlobalTestEnvironment(new Locale);

// The sessions that hold for the program under test.
std::vector<Transcript> sessions()
{
	std::vector<Transcript> here;
	for (const Transcript &t : transcripts::table)
		if (t.where == Holds::everywhere ||
		    t.where == (windowsprogram() ? Holds::windows : Holds::posix))
			here.push_back(t);
	return here;
}

void expectsession(const Outcome &o, const Transcript &t)
{
	EXPECT_EQ(o.out, written(t.output));
	EXPECT_EQ(o.status, t.status);
	EXPECT_EQ(o.err, written(t.status == 1 ? transcripts::ended : ""));
}

class transcript : public testing::TestWithParam<Transcript> {};

TEST_P(transcript, writesexactbytes)
{
	expectsession(runprogram(GetParam().input), GetParam());
}

// Through pipes as through files, for a few sessions that write each kind
// of byte: the bell, blank lines, an error and the end of the input.
TEST(transcript, writesexactbytesthroughpipes)
{
	const std::vector<std::string> names = {
	    "one invalid choice", "a session typed with CR LF",
	    "input ends after an invalid choice", "Ctrl-Z ends the input at the choice",
	    "Ctrl-Z is an invalid choice"};
	int ran = 0;
	for (const Transcript &t : sessions())
		for (const std::string &name : names)
			if (name == t.name) {
				SCOPED_TRACE(t.name);
				expectsession(runpiped(t.input), t);
				ran++;
			}
	EXPECT_EQ(ran, 4);
}

std::string casename(const testing::TestParamInfo<Transcript> &info)
{
	std::string name;
	for (const char *c = info.param.name; *c; c++)
		name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
	return name;
}

INSTANTIATE_TEST_SUITE_P(table, transcript, testing::ValuesIn(sessions()), casename);

// Runs the program with the input from a pipe that stays open, as from a
// program that has not finished writing.
Outcome runonopeninput(const std::string &input, int out)
{
	int p[2];
	if (pipe2(p, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");
	bool written = write(p[1], input.data(), input.size()) == ssize_t(input.size());
	Outcome o = written ? runwith(p[0], out) : Outcome{"", "", -1};
	close(p[0]);
	close(p[1]);
	return o;
}

// Input that is still open but holds only blank lines: the pause takes the
// first line end and does not wait for more.
TEST(transcript, thepausetakesalineendfromanopenpipe)
{
	int out = filewith("");
	Outcome o = runonopeninput("0\n\n\n", out);
	close(out);
	EXPECT_EQ(o.status, 0) << "the pause waited for more input";
}

TEST(transcript, reportsoutputthatcannotbewritten)
{
	Outcome o = runprogram("1\n19.99\n3\n1\n", "/dev/full");
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, written(transcripts::unwritable));
}

// Once the output has failed, numbers that cannot be read do not keep the
// program reading an input that does not end.
TEST(transcript, stopsreadingoncetheoutputhasfailed)
{
	int out = open("/dev/full", O_WRONLY);
	Outcome o = runonopeninput("abc\nabc\n", out);
	close(out);
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, written(transcripts::unwritable));
}

// Reads the pipe until the text has come, for at most 20 s.
bool readuntil(int fd, const std::string &text)
{
	std::string seen;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (seen.find(text) == std::string::npos) {
		if (std::chrono::steady_clock::now() > deadline ||
		    readsome(fd, seen, 100) < 0)
			return false;
	}
	return true;
}

// Output that fails at the discount question, whose reader goes away once
// it has read it; invalid choices come then on an input that stays open.
// The program must stop at the first write that fails.
TEST(transcript, stopsreadingchoicesoncetheoutputhasfailed)
{
	int in[2], out[2];
	ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
	ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
	ASSERT_EQ(write(in[1], "1\n1\n1\n", 6), 6);
	bool asked = false;
	Outcome o = runwith(in[0], out[1], [&](pid_t) {
		close(out[1]);
		asked = readuntil(out[0], "Discount?");
		close(out[0]);
		const std::string choices(1000, 'x');
		asked = asked && write(in[1], choices.data(), choices.size()) > 0;
	});
	close(in[0]);
	close(in[1]);
	EXPECT_TRUE(asked) << "the program did not ask for a discount";
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, written(transcripts::unwritable));
}

} // namespace
