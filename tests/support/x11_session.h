// A private X server (Xvfb) and the few X11 requests the end-to-end tests
// make of it: find a window by title, read its size and pixels, and ask it to
// close the way a window manager does. Every wait here has a deadline.
//
// SDL on X11 may replace its first window while it starts (to give it a GL
// visual), so a window found early can vanish: a close request or a capture
// sent to it is lost. Callers therefore never keep a window id across a
// wait: they look the window up by title again (CurrentWindow), capture until
// the picture has settled (CaptureSettled) and repeat the close request until
// the program has ended (CloseAndWait).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/resource.h>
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
    // The topmost mapped window with that title now (the newest one), or 0.
    XWindowId CurrentWindow(const std::string& title);
    bool HasWindow(const std::string& title);
    std::string Title(XWindowId window);
    void Size(XWindowId window, int& width, int& height);
    // 0x00RRGGBB per pixel, row by row; empty when the window cannot be read.
    std::vector<std::uint32_t> Capture(XWindowId window, int& width, int& height);
    // The current window's picture once it shows more than one colour and two
    // captures 50 ms apart agree; empty when that does not happen in time.
    std::vector<std::uint32_t> CaptureSettled(const std::string& title, int& width, int& height,
                                              std::chrono::milliseconds timeout);
    void RequestClose(XWindowId window);  // WM_DELETE_WINDOW, as a window manager sends it
    // XKillClient: the server closes the connection of the program that made
    // the window, as xkill and xdotool windowkill do.
    void KillClient(XWindowId window);

    // Input as a user gives it, through the XTest extension. False when the
    // server lacks XTest or the key has no keycode.
    bool HasXTest();
    void Focus(XWindowId window);                 // pointer inside, keyboard focus on it
    void MoveTo(XWindowId window, int x, int y);  // the pointer, in window pixels
    void Press(XWindowId window, int x, int y, unsigned button);  // moves there, presses
    void Release(unsigned button);
    void Click(XWindowId window, int x, int y, unsigned button);  // moves there, presses, releases
    bool Key(const char* keysymName, bool down);                  // e.g. "a", "Shift_L", "Escape"
    bool Tap(const char* keysymName);                             // down, then up

private:
    // Every window under `under` with that title, bottom of the stack first.
    void FindByTitle(XWindowId under, const std::string& title, std::vector<XWindowId>& found);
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
    // exit status (-1 when a signal ended it). At the deadline the program is
    // killed and the answer is false.
    bool Wait(std::chrono::milliseconds timeout);
    // Like Wait, but leaves the program running at the deadline.
    bool Ended(std::chrono::milliseconds timeout);
    bool Running() const { return !ended_; }
    int status() const { return status_; }
    bool Killed() const { return killed_; }                    // ended by Wait's deadline
    long PeakResidentKiB() const { return usage_.ru_maxrss; }  // once ended
    const std::string& Out();
    const std::string& Err();

private:
    void Drain();
    void Reap(int raw);
    int pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool ended_ = false;
    bool killed_ = false;
    int status_ = -1;
    rusage usage_{};
    std::string out_, err_;
};

// Waits until the program's output holds `text`: false at the deadline or
// when the program ends without writing it.
bool WaitForOutput(ChildProgram& program, const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sends the close request to the program's current window every 100 ms until
// the program ends, for at most `timeout`; then kills it. True when it ended
// by itself.
bool CloseAndWait(XClient& client, ChildProgram& program, const std::string& title,
                  std::chrono::milliseconds timeout);
