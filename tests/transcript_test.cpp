#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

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

using transcripts::Transcript;

class transcript : public testing::TestWithParam<Transcript> {};

TEST_P(transcript, writesexactbytes)
{
	const Transcript &t = GetParam();
	Outcome o = runprogram(t.input);
	EXPECT_EQ(o.out, t.output);
	EXPECT_EQ(o.status, t.status);
	EXPECT_EQ(o.err, t.status == 1 ? transcripts::ended : "");
}

std::string casename(const testing::TestParamInfo<Transcript> &info)
{
	std::string name;
	for (const char *c = info.param.name; *c; c++)
		name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
	return name;
}

INSTANTIATE_TEST_SUITE_P(table, transcript, testing::ValuesIn(transcripts::table),
                         casename);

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

// Where the transcripts run under the German locale, that locale must be
// there to be used, or the run would show nothing.  Other locales, such as
// the C.UTF-8 that debhelper runs tests in, are not this run's.
TEST(transcript, localeiswhatitsays)
{
	const char *name = std::getenv("LC_ALL");
	if (!name || std::string(name) != "de_DE.UTF-8")
		GTEST_SKIP() << "not the run under de_DE.UTF-8";
	std::ostringstream s;
	s.imbue(std::locale(""));
	s << 4092.55;
	EXPECT_EQ(s.str(), "4.092,55");
}

TEST(transcript, reportsoutputthatcannotbewritten)
{
	Outcome o = runprogram("1\n19.99\n3\n1\n", "/dev/full");
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, transcripts::unwritable);
}

// Once the output has failed, numbers that cannot be read do not keep the
// program reading an input that does not end.
TEST(transcript, stopsreadingoncetheoutputhasfailed)
{
	int out = open("/dev/full", O_WRONLY);
	Outcome o = runonopeninput("abc\nabc\n", out);
	close(out);
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, transcripts::unwritable);
}

} // namespace
