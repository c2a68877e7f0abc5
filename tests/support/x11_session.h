// A private X server (Xvfb) and the few X11 requests the end-to-end tests
// make of it: find a window by title, read its size and pixels, and ask it to
// close the way a window manager does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XWindowId;

// Starts Xvfb on a free display and stops it again.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ok() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }  // e.g. ":3"

private:
    int pid_ = -1;
    std::string name_;
};

// A connection to an X server, making only the requests the tests need.
class XClient {
public:
    explicit XClient(const std::string& displayName);  // "" for $DISPLAY
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Ok() const { return display_ != nullptr; }

    // 0 when no mapped window with that title shows up in time.
    XWindowId WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
    bool HasWindow(const std::string& title);
    std::string Title(XWindowId window);
    void Size(XWindowId window, int& width, int& height);
    // 0x00RRGGBB per pixel, row by row; empty when the window cannot be read.
    std::vector<std::uint32_t> Capture(XWindowId window, int& width, int& height);
    void RequestClose(XWindowId window);  // WM_DELETE_WINDOW, as a window manager sends it

private:
    XWindowId FindByTitle(XWindowId under, const std::string& title);
    Display* display_ = nullptr;
};

// A program started with changes to the environment ("NAME=value" sets,
// a bare "NAME" unsets), its output collected.
class ChildProgram {
public:
    ChildProgram(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& env);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    int Pid() const { return pid_; }
    void Signal(int signal);
    // True when the program ended within `timeout`; then status() holds its
    // exit status (-1 when a signal ended it).
    bool Wait(std::chrono::milliseconds timeout);
    bool Running() const { return !ended_; }
    int status() const { return status_; }
    const std::string& Out();
    const std::string& Err();

private:
    void Drain();
    int pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool ended_ = false;
    int status_ = -1;
    std::string out_, err_;
};
