/*
 * Runs a function in a forked child and collects its standard output, error output and exit status
 * under one deadline. RunInChild forks, the child redirects itself through StdioIntoPipes, and the
 * parent drains both pipes in ReadBoth before it reaps the child. Draining comes first because a
 * child blocked on a full pipe would not exit.
 */
#include "tests/support/child_process.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes until the child closes them or the deadline passes; false
// at the deadline.
bool ReadBoth(int outFd, int errFd, std::string& out, std::string& err, Clock::time_point deadline)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        // Waits at most a second per turn, which keeps the value within int; 2500 ms left gives
        // waits of up to 1000, 1000 and 500.
        if (poll(fds, 2, int(std::min<long long>(left.count(), 1000))) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished pipe is neither read nor closed
                // twice.
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(chunk, std::size_t(n));
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    return open == 0;
}

}  // namespace

void StdioIntoPipes(const int outPipe[2], const int errPipe[2])
{
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
}

ChildResult RunInChild(const std::function<void()>& body, std::chrono::milliseconds timeout)
{
    ChildResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    // Unflushed text would be copied by fork and written again from the child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        StdioIntoPipes(outPipe, errPipe);
        body();
        std::exit(0);
    }
    // While the parent held a write end, read would never report end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = Clock::now() + timeout;
    bool closed = ReadBoth(outPipe[0], errPipe[0], result.out, result.err, deadline);
    int status = 0;
    // Closed pipes do not prove the child has exited, so the same deadline still applies.
    while (closed && waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            closed = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!closed) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);  // SIGKILL cannot be ignored
    }
    result.exited = WIFEXITED(status);
    // A child ended by a signal gives -1.
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}
