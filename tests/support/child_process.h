// Runs a piece of code in a forked child and collects what it printed and
// how it ended: the way to test code that exits the process.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
    std::string out;  // standard output
    std::string err;  // standard error
    bool exited = false;
    int status = -1;  // exit status when exited
};

// The child runs `body`, then exits with status 0 if `body` returned.
ChildResult RunInChild(const std::function<void()>& body);

// In a freshly forked child: standard output and error become the write ends
// of the two pipes, and the pipes' own descriptors are closed.
void StdioIntoPipes(const int outPipe[2], const int errPipe[2]);
