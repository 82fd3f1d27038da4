#include "process.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string tempfile(const std::string &contents)
{
	char name[] = "/tmp/checkout-test-XXXXXX";
	int fd = mkstemp(name);
	if (fd < 0)
		throw std::runtime_error("mkstemp failed");
	if (write(fd, contents.data(), contents.size()) != ssize_t(contents.size()))
		throw std::runtime_error("cannot write a temporary file");
	close(fd);
	return name;
}

std::string slurp(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// Under an emulator of Windows a newline arrives as CR LF.
std::string plainnewlines(std::string s)
{
	if (!std::getenv("CHECKOUT_CRLF"))
		return s;
	std::string::size_type at = 0;
	while ((at = s.find("\r\n", at)) != std::string::npos)
		s.erase(at, 1);
	return s;
}

void redirect(const std::string &path, int flags, int fd)
{
	int opened = open(path.c_str(), flags);
	if (opened < 0 || dup2(opened, fd) < 0)
		_exit(126);
	close(opened);
}

} // namespace

std::vector<std::string> programcommand()
{
	std::vector<std::string> argv;
	if (const char *launcher = std::getenv("CHECKOUT_LAUNCHER")) {
		std::istringstream words(launcher);
		for (std::string w; words >> w;)
			argv.push_back(w);
	}
	const char *exe = std::getenv("CHECKOUT_EXE");
	if (!exe)
		throw std::runtime_error("CHECKOUT_EXE is not set");
	argv.push_back(exe);
	return argv;
}

Outcome runprogram(const std::string &input, const char *outpath)
{
	std::vector<std::string> command = programcommand();
	std::string in = tempfile(input), out = tempfile(""), err = tempfile("");
	pid_t pid = fork();
	if (pid == 0) {
		redirect(in, O_RDONLY, 0);
		redirect(outpath ? outpath : out, O_WRONLY, 1);
		redirect(err, O_WRONLY, 2);
		std::vector<char *> argv;
		for (std::string &arg : command)
			argv.push_back(&arg[0]);
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	Outcome o{plainnewlines(slurp(out)), plainnewlines(slurp(err)),
	          WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus)};
	unlink(in.c_str());
	unlink(out.c_str());
	unlink(err.c_str());
	return o;
}
