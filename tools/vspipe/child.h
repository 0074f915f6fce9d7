#pragma once
// Child processes of the stand-in (ffprobe, ffmpeg). Every child is started
// with an argument vector (no shell), in the stand-in's process group, and
// asks the kernel to kill it when the stand-in ends (PR_SET_PDEATHSIG), so
// nothing that the stand-in started outlives it, however it is ended.
#include <string>
#include <sys/types.h>
#include <vector>

namespace standin {

// Starts argv[0] (looked up in PATH) with standard input from /dev/null,
// standard output to outFd (-1: the stand-in's own) and standard error
// shared with the stand-in. Returns the pid, or -1 with *error set.
pid_t startChild(const std::vector<std::string> &argv, int outFd, std::string *error);

// Waits for the child; returns its exit code, or 128 + the signal number
// when a signal ended it.
int waitChild(pid_t pid);

// Runs the child with its standard output on a pipe and hands each line of
// it to onLine as it arrives. Returns the exit code as waitChild does, or -1
// when it could not be started (*error set).
template<typename F>
int runLines(const std::vector<std::string> &argv, F onLine, std::string *error);

// The parts of runLines: a child whose standard output is the write end of
// a pipe (*readFd the read end), and reading that pipe line by line.
pid_t startWithPipe(const std::vector<std::string> &argv, int *readFd, std::string *error);
bool readLine(int fd, std::string *buffer, std::string *line);
void closeFd(int fd);

template<typename F>
int runLines(const std::vector<std::string> &argv, F onLine, std::string *error)
{
    int fd = -1;
    const pid_t pid = startWithPipe(argv, &fd, error);
    if (pid < 0)
        return -1;
    std::string buffer, line;
    while (readLine(fd, &buffer, &line))
        onLine(line);
    closeFd(fd);
    return waitChild(pid);
}

} // namespace standin
