// Runs a command several times with its standard input from a file and its
// standard output to /dev/null or into a pipe that is read and dropped, and
// prints the best wall time in seconds and the largest peak resident memory
// in kilobytes.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static double now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

static void drain(int fd)
{
	static char buffer[1 << 16];
	while (read(fd, buffer, sizeof buffer) > 0 || errno == EINTR)
		errno = 0;
}

// One run: its wall time, with its peak memory in *kilobytes.
static double run(const char *input, bool pipeout, char **command, long *kilobytes)
{
	int p[2] = {-1, -1};
	if (pipeout && pipe(p) != 0) {
		std::perror("measure: pipe");
		std::exit(2);
	}
	double start = now();
	pid_t pid = fork();
	if (pid == 0) {
		int in = open(input, O_RDONLY);
		int out = pipeout ? p[1] : open("/dev/null", O_WRONLY);
		if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
			_exit(126);
		if (pipeout)
			close(p[0]);
		execvp(command[0], command);
		_exit(127);
	}
	if (pipeout) {
		close(p[1]);
		drain(p[0]);
		close(p[0]);
	}
	int status;
	rusage usage;
	wait4(pid, &status, 0, &usage);
	double wall = now() - start;
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		std::fprintf(stderr, "measure: %s failed\n", command[0]);
		std::exit(1);
	}
	*kilobytes = usage.ru_maxrss;
	return wall;
}

int main(int argc, char **argv)
{
	if (argc < 5) {
		std::fprintf(stderr, "usage: measure runs null|pipe input command...\n");
		return 2;
	}
	int runs = std::atoi(argv[1]);
	bool pipeout = std::strcmp(argv[2], "pipe") == 0;
	double best = 1e300;
	long peak = 0;
	for (int i = 0; i < runs; i++) {
		long kilobytes;
		double wall = run(argv[3], pipeout, argv + 4, &kilobytes);
		best = wall < best ? wall : best;
		peak = kilobytes > peak ? kilobytes : peak;
	}
	std::printf("%.6f %ld\n", best, peak);
	return 0;
}
