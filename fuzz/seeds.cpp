// Writes the input of every transcript as a file into the folder given, as
// the fuzzer's first corpus.

#include <fstream>
#include <iostream>
#include <string>

#include "transcripts.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::cerr << "usage: fuzzseeds folder\n";
		return 2;
	}
	int n = 0;
	for (const transcripts::Transcript &t : transcripts::table) {
		std::ofstream file(std::string(argv[1]) + "/seed" + std::to_string(n++),
		                   std::ios::binary);
		if (!(file << t.input)) {
			std::cerr << "fuzzseeds: cannot write into " << argv[1] << "\n";
			return 1;
		}
	}
	return 0;
}
