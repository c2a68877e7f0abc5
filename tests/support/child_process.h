// Runs a piece of code in a forked child and collects what it printed and
// how it ended: the way to test code that exits the process.
#pragma once

#include <chrono>
#include <functional>
#include <string>

struct ChildResult {
    std::string out;  // standard output
    std::string err;  // standard error
    bool exited = false;
    int status = -1;        // exit status when exited
    bool timedOut = false;  // still running at the deadline, so killed
};

// The child runs `body`, then exits with status 0 if `body` returned. A child
// still running after `timeout` is killed.
ChildResult RunInChild(const std::function<void()>& body,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// In a freshly forked child: standard output and error become the write ends
// of the two pipes, and the pipes' own descriptors are closed.
void StdioIntoPipes(const int outPipe[2], const int errPipe[2]);
