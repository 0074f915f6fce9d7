/*
 * Starts child processes with fork and exec, and turns the way they end into a single number.
 * startWithPipe builds on startChild to capture standard output; the caller then feeds the read
 * end to readLine until it returns false, closes it and calls waitChild with the pid. The pipes
 * are close-on-exec, so a child keeps just the duplicates that dup2 puts on its standard streams.
 */
#include "child.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace standin {

pid_t startChild(const std::vector<std::string> &argv, int outFd, std::string *error)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // The child reports a failed exec through this pipe (closed on exec).
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) // the stand-in ended before prctl took effect
            _exit(127);
        // An ignored signal stays ignored across exec, so the default is restored here: the child
        // then ends when it writes to a pipe that nobody reads.
        signal(SIGPIPE, SIG_DFL);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            close(devnull);
        }
        if (outFd >= 0 && outFd != STDOUT_FILENO)
            dup2(outFd, STDOUT_FILENO);
        execvp(args[0], args.data());
        const int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    // The parent drops its write end first, or the read below would never see end of file. Zero
    // bytes mean that exec closed the pipe and succeeded; a full int is the errno of a failed
    // exec.
    close(report[1]);
    int childErrno = 0;
    ssize_t n;
    do {
        n = read(report[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        // Reaps the child that could not exec, so that no zombie stays behind.
        waitChild(pid);
        *error = "cannot start " + argv[0] + ": " + std::strerror(childErrno);
        return -1;
    }
    return pid;
}

int waitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 127;
}

pid_t startWithPipe(const std::vector<std::string> &argv, int *readFd, std::string *error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return -1;
    }
    const pid_t pid = startChild(argv, fds[1], error);
    // While the parent held this write end, readLine would never see end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

bool readLine(int fd, std::string *buffer, std::string *line)
{
    for (;;) {
        // Bytes after the newline stay in the buffer for the next call: "a\nb" yields "a" and
        // keeps "b".
        const size_t nl = buffer->find('\n');
        if (nl != std::string::npos) {
            *line = buffer->substr(0, nl);
            buffer->erase(0, nl + 1);
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            return true;
        }
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (buffer->empty())
                return false;
            *line = *buffer;
            buffer->clear();
            return true;
        }
        buffer->append(chunk, static_cast<size_t>(n));
    }
}

} // namespace standin

namespace standin {

void closeFd(int fd)
{
    close(fd);
}

} // namespace standin
