/*
 * Runs an Xvfb process, drives windows on an X display and runs a program under test with its
 * output collected. The server's display name opens an XClient, which finds windows by title and
 * passes their ids to the capture, close and input requests. ChildProgram feeds two pipes into
 * strings, and its Ended is the polling step that drains the pipes and reaps the process; Wait,
 * WaitForOutput and CloseAndWait are built on it. Waits poll against a steady clock, so a change
 * of the system time does not move a deadline.
 */
#include "tests/support/x11_session.h"

#include "tests/support/child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// The constructor returns as soon as the number arrives or the pipe closes, so this long limit is
// spent only on a server that runs but stays silent.
constexpr std::chrono::seconds kServerStart(20);

}  // namespace

XvfbServer::XvfbServer()
{
    // A failed pipe or fork leaves name_ empty and pid_ at -1, so Ok() is false and the destructor
    // has nothing to stop.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // The write end keeps its number across exec, so the server can be told about it as plain
        // text.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit, not exit: the child must not flush the stdio buffers or run the exit handlers it
        // copied from the parent.
        _exit(127);
    }
    // With the parent's copy closed, the server's death ends the pipe: read then returns 0 and the
    // loop stops at once rather than at the deadline.
    close(fds[1]);
    // Xvfb writes its display number once it listens; one that says nothing
    // within the deadline is taken as not started.
    std::string number;
    const auto deadline = Clock::now() + kServerStart;
    pollfd readable = {fds[0], POLLIN, 0};
    char c = 0;
    // Each poll lasts at most 100 ms so that the deadline is looked at regularly. Bytes come one
    // at a time, and c holds the newline only after a complete line: "3\n" gives ":3", while
    // digits without a newline leave the name empty.
    while (c != '\n' && Clock::now() < deadline && poll(&readable, 1, 100) >= 0) {
        if (readable.revents == 0) continue;
        if (read(fds[0], &c, 1) != 1) break;
        if (c != '\n') number += c;
    }
    close(fds[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (pid_ <= 0) return;
    // SIGTERM first lets Xvfb remove its lock file and socket; SIGKILL after 5 s would leave them
    // behind. Both ways reap the child, so no zombie remains.
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);  // SIGKILL cannot be ignored
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// Windows come and go while we look (SDL makes short-lived ones while it
// starts), so a request about a vanished window is not fatal: the call just
// reports nothing.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XClient::XClient(const std::string& displayName)
    : display_(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()))
{
    // Xlib keeps one handler for the whole process, so this covers every connection in it; the
    // default handler would print the error and exit the test program.
    XSetErrorHandler(IgnoreXErrors);
}

XClient::~XClient()
{
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::string XClient::Title(XWindowId window)
{
    // The UTF-8 title is tried first and the older WM_NAME second. A property that is absent or of
    // another type yields no bytes, so it falls through to XFetchName like an empty title.
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length of 1024 counts 32-bit units, so up to 4096 bytes of title are read.
    if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display_, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

void XClient::FindByTitle(XWindowId under, const std::string& title, std::vector<XWindowId>& found)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since its parent was listed fails here and adds nothing. The server
    // lists children from the bottom of the stack up, and a match is added before its own
    // descendants, an order CurrentWindow relies on.
    if (!XQueryTree(display_, under, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        if (Title(children[i]) == title) found.push_back(children[i]);
        FindByTitle(children[i], title, found);
    }
    if (children != nullptr) XFree(children);
}

XWindowId XClient::CurrentWindow(const std::string& title)
{
    std::vector<XWindowId> found;
    FindByTitle(DefaultRootWindow(display_), title, found);
    // Read backwards, the list gives the topmost match first. IsViewable also asks that every
    // ancestor is mapped.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, *it, &attributes) && attributes.map_state == IsViewable)
            return *it;
    }
    return 0;
}

bool XClient::HasWindow(const std::string& title)
{
    // Unlike CurrentWindow, this counts windows that exist but are not mapped.
    std::vector<XWindowId> found;
    FindByTitle(DefaultRootWindow(display_), title, found);
    return !found.empty();
}

XWindowId XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    // The body runs before the test, so even a zero timeout looks once.
    do {
        XWindowId window = CurrentWindow(title);
        if (window != 0) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return 0;
}

void XClient::Size(XWindowId window, int& width, int& height)
{
    XWindowAttributes attributes;
    width = height = 0;
    if (XGetWindowAttributes(display_, window, &attributes)) {
        width = attributes.width;
        height = attributes.height;
    }
}

std::vector<std::uint32_t> XClient::Capture(XWindowId window, int& width, int& height)
{
    // The size must come first, since the image request has to stay inside the window.
    Size(window, width, height);
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    // The mask clears whatever the server leaves above the 24 colour bits, so that captures
    // compare by colour alone.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

std::vector<std::uint32_t> XClient::CaptureSettled(const std::string& title, int& width,
                                                   int& height, std::chrono::milliseconds timeout)
{
    // Returns the first capture that equals the one before it, comes from the same window and has
    // more than one colour. For pictures black, A, B, B the fourth is returned, after three pauses
    // of 50 ms.
    auto deadline = Clock::now() + timeout;
    std::vector<std::uint32_t> previous;
    XWindowId previousWindow = 0;
    do {
        XWindowId window = CurrentWindow(title);
        std::vector<std::uint32_t> pixels;
        if (window != 0) pixels = Capture(window, width, height);
        bool varied = false;
        for (std::uint32_t p : pixels) varied = varied || p != pixels[0];
        if (varied && window == previousWindow && pixels == previous) return pixels;
        // A single-coloured picture is forgotten, so a blank window never counts as settled
        // however long it stays the same.
        previous = varied ? pixels : std::vector<std::uint32_t>();
        previousWindow = window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    width = height = 0;
    return {};
}

void XClient::RequestClose(XWindowId window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. The flush is
    // needed because Xlib otherwise holds the request in its buffer.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

void XClient::KillClient(XWindowId window)
{
    XKillClient(display_, window);
    XFlush(display_);
}

bool XClient::HasXTest()
{
    int event, error, major, minor;
    return XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
}

void XClient::Focus(XWindowId window)
{
    Window child;
    int x = 0, y = 0;
    // XTest moves the pointer in root coordinates, so the window's pixel (1, 1) is translated
    // first. The server refuses focus to a window that is not viewable, and the error handler
    // swallows that, so callers need a mapped window.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 1, 1, &x, &y, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    // XSync waits until the server has processed the requests; a flush would only send them.
    XSync(display_, False);
}

void XClient::MoveTo(XWindowId window, int x, int y)
{
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XClient::Press(XWindowId window, int x, int y, unsigned button)
{
    MoveTo(window, x, y);
    // The button stays down until Release, which goes to wherever the pointer is by then, so a
    // drag is Press, MoveTo, Release.
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
}

void XClient::Release(unsigned button)
{
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

void XClient::Click(XWindowId window, int x, int y, unsigned button)
{
    Press(window, x, y, button);
    Release(button);
}

bool XClient::Key(const char* keysymName, bool down)
{
    KeySym keysym = XStringToKeysym(keysymName);
    // The keycode names a physical key and carries no modifier: "A" and "a" share one, so a
    // capital needs "Shift_L" held around it.
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
    // As a hand would: a program that drains its queue once a frame sees
    // the press and the release in separate drains.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return true;
}

bool XClient::Tap(const char* keysymName)
{
    // The release is sent only if the press was.
    return Key(keysymName, true) && Key(keysymName, false);
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        StdioIntoPipes(out, err);
        for (const std::string& e : env) {
            // putenv keeps the pointer it is given; the strings live in the child's copy of env
            // until exec replaces the process.
            if (e.find('=') == std::string::npos)
                unsetenv(e.c_str());
            else
                putenv(const_cast<char*>(e.c_str()));
        }
        // execv needs the path as the first argument and a null pointer as the last, and it does
        // not search PATH. If it fails, the program appears to have ended with status 127.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    // Non-blocking reads let Drain return when a pipe is empty instead of waiting for the program
    // to write.
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
}

ChildProgram::~ChildProgram()
{
    // A reaped pid may belong to another process by now, so ended_ guards the kill here and in
    // Signal.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

void ChildProgram::Signal(int signal)
{
    if (pid_ > 0 && !ended_) kill(pid_, signal);
}

void ChildProgram::Drain()
{
    char chunk[4096];
    ssize_t n;
    // Stops at an empty pipe (-1) as well as at its end (0), keeping what was read so far.
    while (outFd_ >= 0 && (n = read(outFd_, chunk, sizeof chunk)) > 0)
        out_.append(chunk, size_t(n));
    while (errFd_ >= 0 && (n = read(errFd_, chunk, sizeof chunk)) > 0)
        err_.append(chunk, size_t(n));
}

void ChildProgram::Reap(int raw)
{
    ended_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool ChildProgram::Ended(std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (!ended_ && pid_ > 0) {
        // Draining on every pass keeps a talkative program from blocking on a full pipe and so
        // never ending.
        Drain();
        int raw = 0;
        // wait4 also fills in the resource usage that PeakResidentKiB reports.
        if (wait4(pid_, &raw, WNOHANG, &usage_) == pid_) {
            Reap(raw);
            break;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Collects what was written between the last pass and the exit.
    Drain();
    return ended_;
}

bool ChildProgram::Wait(std::chrono::milliseconds timeout)
{
    if (Ended(timeout)) return true;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int raw = 0;
        wait4(pid_, &raw, 0, &usage_);  // SIGKILL cannot be ignored
        Reap(raw);
        killed_ = true;
        Drain();
    }
    return false;
}

const std::string& ChildProgram::Out()
{
    Drain();
    return out_;
}

const std::string& ChildProgram::Err()
{
    Drain();
    return err_;
}

bool WaitForOutput(ChildProgram& program, const std::string& text,
                   std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (program.Out().find(text) == std::string::npos) {
        // Ended sets the pace, waiting up to 10 ms and draining meanwhile.
        if (std::chrono::steady_clock::now() >= deadline ||
            program.Ended(std::chrono::milliseconds(10)))
            return false;
    }
    return true;
}

bool CloseAndWait(XClient& client, ChildProgram& program, const std::string& title,
                  std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        // Looked up anew each round because the window may have been replaced. With 250 ms to go
        // the waits are about 100, 100 and 50 ms.
        XWindowId window = client.CurrentWindow(title);
        if (window != 0) client.RequestClose(window);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (program.Ended(std::min(left, std::chrono::milliseconds(100)))) return true;
    }
    // A zero timeout checks once more, then kills.
    return program.Wait(std::chrono::milliseconds(0));
}
