#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"
#include "terminal.h"
#include "transcripts.h"

namespace {

using namespace transcripts;

std::string items(int n)
{
	std::string input = std::to_string(n) + "\n";
	for (int i = 0; i < n; i++)
		input += "19.99 3 1\n";
	return input;
}

// Output to a full disk is in the transcript table, run for every build.
TEST(fault, outputtoapipenobodyreads)
{
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	close(p[0]);
	int in = filewith(items(100000));
	Outcome o = runwith(in, p[1]);
	close(in);
	close(p[1]);
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, unwritable);
}

#ifdef __x86_64__
// Runs the program with its standard output on a disk that has room for so
// many more bytes: a write beyond them writes what fits, and the next fails
// with ENOSPC, as on a full disk.  The program is traced, and each write to
// its standard output is cut short on its way into the kernel; unlike a
// limit on the size of files, this leaves the other files that the program
// writes alone, such as a coverage build's counts.  During runs beside it;
// each piece that a write puts out goes to pieces, where that is given.
Outcome runonfulldisk(int in, int out, std::size_t room,
                      const std::function<void(pid_t)> &during = {},
                      std::vector<std::string> *pieces = nullptr)
{
	std::vector<std::string> command = programcommand();
	int err = filewith("");
	pid_t pid = fork();
	if (pid == 0) {
		dup2(in, 0);
		dup2(out, 1);
		dup2(err, 2);
		// LeakSanitizer's check at exit traces the program, which a traced
		// program does not allow.
		setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
		ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
		execprogram(command);
	}
	std::thread beside;
	if (during)
		beside = std::thread(during, pid);
	// A program that waits for ever is ended after a minute.
	std::atomic<bool> done{false};
	std::thread watchdog([&done, pid] {
		for (int i = 0; i < 6000 && !done; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		if (!done)
			kill(pid, SIGKILL);
	});
	int wstatus;
	waitpid(pid, &wstatus, 0); // stopped at its exec
	ptrace(PTRACE_SETOPTIONS, pid, nullptr,
	       PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
	bool full = false;
	for (int sig = 0;; sig = 0) {
		ptrace(PTRACE_SYSCALL, pid, nullptr, sig);
		if (waitpid(pid, &wstatus, 0) < 0 || !WIFSTOPPED(wstatus))
			break;
		if (WSTOPSIG(wstatus) != (SIGTRAP | 0x80)) {
			sig = WSTOPSIG(wstatus);
			continue;
		}
		__ptrace_syscall_info info;
		ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
		user_regs_struct r;
		ptrace(PTRACE_GETREGS, pid, nullptr, &r);
		if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
			if (r.orig_rax != SYS_write || r.rdi != 1)
				continue;
			full = room == 0;
			if (full)
				r.orig_rax = ~0ULL; // no such call: the kernel skips it
			else
				r.rdx = std::min<unsigned long long>(r.rdx, room);
		} else if (info.op == PTRACE_SYSCALL_INFO_EXIT && full) {
			r.rax = (unsigned long long)-ENOSPC;
			full = false;
		} else if (info.op == PTRACE_SYSCALL_INFO_EXIT && r.orig_rax == SYS_write &&
		           r.rdi == 1 && (long long)r.rax > 0) {
			room -= std::size_t(r.rax);
			if (pieces) {
				std::string piece(std::size_t(r.rax), '\0');
				iovec local{&piece[0], piece.size()}, remote{(void *)r.rsi, piece.size()};
				process_vm_readv(pid, &local, 1, &remote, 1, 0);
				pieces->push_back(piece);
			}
			continue;
		} else {
			continue;
		}
		ptrace(PTRACE_SETREGS, pid, nullptr, &r);
	}
	done = true;
	watchdog.join();
	if (beside.joinable())
		beside.join();
	Outcome o{"", contents(err),
	          WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus)};
	close(err);
	return o;
}
#else
Outcome runonfulldisk(int, int, std::size_t, const std::function<void(pid_t)> & = {},
                      std::vector<std::string> * = nullptr)
{
	throw std::runtime_error("a full disk is made only on x86-64");
}
#endif

// Wherever the output stops, the program writes what fits, says that it
// cannot write the rest and ends with 2.
TEST(fault, outputfailinganywhere)
{
	const std::string input = "2\n19.99 3 1\n2 2 n\n";
	const std::string output =
	    ask + sum("59.97") + discounted("53.973") + sum("4") + presskey;
	for (std::size_t limit = 0; limit <= output.size(); limit++) {
		SCOPED_TRACE(limit);
		bool fits = limit == output.size();
		int in = filewith(input), out = filewith("");
		Outcome o = runonfulldisk(in, out, limit);
		EXPECT_EQ(o.status, fits ? 0 : 2);
		EXPECT_EQ(o.err, fits ? "" : unwritable);
		EXPECT_EQ(contents(out), output.substr(0, limit));
		close(in);
		close(out);
	}
}

// Output is written at the flush points and nowhere else: each line that
// ends with a flushing newline, and whatever waits before each read; the
// blank line after a discounted total is not flushed by itself.  A reader
// of a pipe sees each prompt before the program waits, and no more writes.
TEST(fault, writesateachflushpoint)
{
	int in = filewith("2\n19.99 3\nx\n1\n2 2 n\n"), out = filewith("");
	std::vector<std::string> pieces;
	Outcome o = runonfulldisk(in, out, std::size_t(-1), {}, &pieces);
	close(in);
	close(out);
	EXPECT_EQ(o.status, 0);
	const std::vector<std::string> expected = {
	    countquestion, countprompt, price, quantity, linetotal("59.97"), question,
	    invalid, discounted("53.973") + price, quantity, linetotal("4"), question,
	    pauseprompt, "\n"};
	EXPECT_EQ(pieces, expected);
}

// On a terminal the pause waits for a key only once its prompt is out; when
// only the last newline cannot be written, it has waited.
TEST(fault, outputfailingatthepause)
{
	const std::size_t prompt = ask.size();
	for (std::size_t limit : {prompt, prompt + 5, prompt + pauseprompt.size()}) {
		SCOPED_TRACE(limit);
		bool waits = limit == prompt + pauseprompt.size();
		int master, slave;
		ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
		ASSERT_EQ(write(master, "0\n", 2), 2);
		int out = filewith("");
		bool waited = false;
		Outcome o = runonfulldisk(slave, out, limit, [&](pid_t) {
			if (!waits)
				return;
			waited = singlekeys(slave) && write(master, "k", 1) == 1;
		});
		EXPECT_EQ(o.status, 2);
		EXPECT_EQ(o.err, unwritable);
		EXPECT_EQ(waited, waits);
		close(out);
		close(master);
		close(slave);
	}
}

struct Source {
	const char *name;
	int (*open)();
};

const Source sources[] = {
	{"closed", [] { return -1; }},
	{"empty", [] { return filewith(""); }},
	{"/dev/null", [] { return ::open("/dev/null", O_RDONLY); }},
};

TEST(fault, nostandardinput)
{
	for (const Source &s : sources) {
		SCOPED_TRACE(s.name);
		int in = s.open(), out = filewith("");
		Outcome o = runwith(in, out);
		EXPECT_EQ(o.status, 1);
		EXPECT_EQ(o.err, ended);
		EXPECT_EQ(contents(out), ask + "\n");
		close(in);
		close(out);
	}
}

struct Line {
	const char *name;
	std::string before; // what comes ahead of the line
	char fill;          // what the line is made of
	std::string after;  // what follows it, up to the last choice
	std::string output; // what the program writes
};

const std::string item6 = sum("6");
const long linebytes = 100 * 1000 * 1000;

const Line lines[] = {
	{"digits at the count", "", '7', "\n1 2 3 n",
	 ask + invalid + countprompt + item6 + presskey},
	{"spaces at the count", "", ' ', "\n1 2 3 n", ask + item6 + presskey},
	{"NULs at the count", "", '\0', "\n1 2 3 n",
	 ask + invalid + countprompt + item6 + presskey},
	{"digits at the price", "1\n", '7', "\n2 3 n",
	 ask + price + invalid + item6 + presskey},
	{"zeros after a point at the price", "1\n0.", '0', "5 3 n",
	 ask + sum("0") + presskey},
	{"spaces at the price", "1\n", ' ', "\n2 3 n", ask + item6 + presskey},
	{"NULs at the price", "1\n", '\0', "\n2 3 n",
	 ask + price + invalid + item6 + presskey},
};

// The high-water mark of the process's resident memory since its exec, in
// kilobytes.  The rusage of a child cannot serve: it starts from the size of
// the parent that forked it.
long highwater(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::stol(line.substr(6));
	return 0;
}

// Waits until the output ends with the pause's prompt.
bool waitforpause(int out)
{
	for (int i = 0; i < 60000; i++) {
		std::string s = contents(out);
		if (s.size() >= pauseprompt.size() &&
		    s.compare(s.size() - pauseprompt.size(), pauseprompt.size(),
		              pauseprompt) == 0)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

// Feeds the program through a pipe, so that 100 MB never sit in a file.  The
// pipe stays open until the program waits at its pause, having read all of
// it; its peak memory is taken then.
Outcome feed(const Line &l, long count, int out, long &peak)
{
	int p[2];
	// The program must not inherit the writing end, or it never sees the
	// end of its input.
	if (pipe2(p, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");
	std::thread writer([&] {
		std::string chunk(1 << 20, l.fill);
		bool ok = write(p[1], l.before.data(), l.before.size()) >= 0;
		for (long left = count; ok && left > 0; left -= long(chunk.size()))
			ok = write(p[1], chunk.data(), size_t(std::min(left, long(chunk.size())))) > 0;
		ok = ok && write(p[1], l.after.data(), l.after.size()) >= 0;
	});
	Outcome o = runwith(p[0], out, [&](pid_t pid) {
		writer.join();
		peak = waitforpause(out) ? highwater(pid) : -1;
		close(p[1]);
	});
	close(p[0]);
	return o;
}

// AddressSanitizer's own allocator decides the peak memory of a sanitized
// build, so the comparison means something only without it.
#ifdef __SANITIZE_ADDRESS__
const bool memorymeasurable = false;
#else
const bool memorymeasurable = true;
#endif

// Each line is read once at 1 MB and once at 100 MB: the peak memory of the
// two must be the same but for noise.
TEST(fault, longlinesendcorrectlyinflatmemory)
{
	std::signal(SIGPIPE, SIG_IGN);
	for (const Line &l : lines) {
		SCOPED_TRACE(l.name);
		long peak[2];
		for (int big = 0; big < 2; big++) {
			int out = filewith("");
			Outcome o = feed(l, big ? linebytes : linebytes / 100, out, peak[big]);
			EXPECT_EQ(o.status, 0);
			EXPECT_EQ(contents(out), l.output);
			close(out);
		}
		EXPECT_GT(peak[0], 0);
		if (memorymeasurable) {
			EXPECT_LT(peak[1], peak[0] + 1024) << "kilobytes at 1 MB and 100 MB";
		}
	}
}

} // namespace
