#include <gtest/gtest.h>

#include <string>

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

TEST(transcript, reportsoutputthatcannotbewritten)
{
	Outcome o = runprogram("1\n19.99\n3\n1\n", "/dev/full");
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, transcripts::unwritable);
}

} // namespace
