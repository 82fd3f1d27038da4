/*
 * Runs the program under test in a child process with chosen descriptors as its standard streams,
 * and collects its error output and the way it ended. runprogram and runpiped prepare files or
 * pipes and pass them to runwith, which forks, execs the command from programcommand in the child,
 * and polls for its end while emptying the error pipe. Output is read back only after that end, by
 * contents from a file or drain from a pipe.
 */
#include "process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes, also when a test throws.
struct Descriptor {
	int fd;
	~Descriptor()
	{
		if (fd >= 0)
			close(fd);
	}
};

// Runs in the forked child, so it leaves by _exit, which skips the exit handlers and stdio buffers
// copied from the parent. A negative fd leaves target closed.
void place(int fd, int target)
{
	if (fd < 0)
		close(target);
	else if (fd != target && dup2(fd, target) < 0)
		_exit(126);
}

// What the pipe holds now, without waiting for more: a helper that the
// program leaves behind, as an emulator may, can keep it open.
void drain(int fd, std::string &into)
{
	char buffer[4096];
	// The descriptor must be non-blocking: an empty pipe then gives -1 and ends the loop, even
	// while a writer remains.
	for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
		into.append(buffer, size_t(n));
}

} // namespace

bool windowsprogram()
{
	const char *windows = std::getenv("CHECKOUT_WINDOWS");
	return windows && *windows;
}

std::string written(const std::string &text)
{
	if (!windowsprogram())
		return text;
	std::string s;
	for (char c : text)
		s += c == '\n' ? std::string("\r\n") : std::string(1, c);
	return s;
}

int filewith(const std::string &bytes)
{
	FILE *f = std::tmpfile();
	if (!f)
		throw std::runtime_error("cannot make a temporary file");
	bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
	               std::fflush(f) == 0;
	// The duplicate keeps the unnamed file alive past fclose, but shares its offset, hence the
	// lseek back to the start.
	int fd = written ? dup(fileno(f)) : -1;
	std::fclose(f);
	if (fd < 0)
		throw std::runtime_error("cannot write a temporary file");
	lseek(fd, 0, SEEK_SET);
	return fd;
}

// Reads without moving the offset, which the program shares while it writes.
std::string contents(int fd)
{
	std::string s;
	char buffer[4096];
	for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, off_t(s.size()))) > 0;)
		s.append(buffer, size_t(n));
	return s;
}

ssize_t readsome(int fd, std::string &seen, int milliseconds)
{
	pollfd p{fd, POLLIN, 0};
	if (poll(&p, 1, milliseconds) <= 0)
		return 0;
	char buffer[4096];
	ssize_t n = read(fd, buffer, sizeof buffer);
	if (n <= 0)
		return -1;
	seen.append(buffer, size_t(n));
	return n;
}

std::vector<std::string> programcommand()
{
	std::vector<std::string> argv;
	if (const char *launcher = std::getenv("CHECKOUT_LAUNCHER")) {
		// Splits at white space only, so "emu -q" gives two arguments and quotes group nothing.
		std::istringstream words(launcher);
		for (std::string w; words >> w;)
			argv.push_back(w);
	}
	const char *exe = std::getenv("CHECKOUT_EXE");
	if (!exe && access(CHECKOUT_BUILT, X_OK) != 0)
		throw std::runtime_error("no program " CHECKOUT_BUILT
		                         ": build it, or name another in CHECKOUT_EXE");
	argv.push_back(exe ? exe : CHECKOUT_BUILT);
	return argv;
}

void execprogram(std::vector<std::string> &command)
{
	std::vector<char *> argv;
	// These pointers reach into command's strings, which must stay unchanged until the exec.
	for (std::string &arg : command)
		argv.push_back(&arg[0]);
	argv.push_back(nullptr);
	execvp(argv[0], argv.data());
	_exit(127);
}

Outcome runwith(int in, int out, const std::function<void(pid_t)> &during,
                const std::function<void()> &inchild)
{
	// Done before the fork, so that a missing program throws in the parent.
	std::vector<std::string> command = programcommand();
	// A pipe, not a file: a limit on the size of files must not reach it.
	int err[2];
	if (pipe2(err, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");
	fcntl(err[0], F_SETFL, O_NONBLOCK);
	pid_t pid = fork();
	if (pid == 0) {
		place(in, 0);
		place(out, 1);
		place(err[1], 2);
		if (inchild)
			inchild();
		execprogram(command);
	}
	close(err[1]);
	if (during)
		during(pid);

	std::string errors;
	int wstatus = 0;
	bool ended = true;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
	while (waitpid(pid, &wstatus, WNOHANG) == 0) {
		if (std::chrono::steady_clock::now() > deadline) {
			kill(pid, SIGKILL);
			waitpid(pid, &wstatus, 0);
			ended = false;
			break;
		}
		// Emptied on every round, lest the program block on a full pipe and never end.
		drain(err[0], errors);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	drain(err[0], errors);
	close(err[0]);
	// An exit with 2 gives 2, and death by signal 11 gives 139; a run that timed out gives -1, not
	// 137.
	return {"", errors,
	        !ended               ? -1
	        : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
	                             : 128 + WTERMSIG(wstatus)};
}

Outcome runprogram(const std::string &input, const char *outpath)
{
	Descriptor in{filewith(input)};
	// Without O_CREAT, outpath must already exist.
	Descriptor out{outpath ? open(outpath, O_WRONLY) : filewith("")};
	if (out.fd < 0)
		throw std::runtime_error(std::string("cannot open ") + outpath);
	Outcome o = runwith(in.fd, out.fd);
	if (!outpath)
		o.out = contents(out.fd);
	return o;
}

Outcome runpiped(const std::string &input)
{
	int in[2], out[2];
	if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");
	Descriptor reader{in[0]}, outreader{out[0]}, outwriter{out[1]};
	{
		// The end of this scope closes the writing end, so the program meets the end of its input.
		Descriptor writer{in[1]};
		if (write(writer.fd, input.data(), input.size()) != ssize_t(input.size()))
			throw std::runtime_error("the input does not fit a pipe");
	}
	fcntl(outreader.fd, F_SETFL, O_NONBLOCK);
	Outcome o = runwith(reader.fd, outwriter.fd, [&](pid_t) {
		close(outwriter.fd);
		// Keeps the destructor from closing this number again, when it may belong to another file.
		outwriter.fd = -1;
	});
	drain(outreader.fd, o.out);
	return o;
}
