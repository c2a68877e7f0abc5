#include "tests/support/x11_session.h"

#include "tests/support/child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

XvfbServer::XvfbServer()
{
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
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
    XSetErrorHandler(IgnoreXErrors);
}

XClient::~XClient()
{
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::string XClient::Title(XWindowId window)
{
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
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

XWindowId XClient::FindByTitle(XWindowId under, const std::string& title)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, under, &root, &parent, &children, &count)) return 0;
    XWindowId found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (Title(children[i]) == title)
            found = children[i];
        else
            found = FindByTitle(children[i], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool XClient::HasWindow(const std::string& title)
{
    return FindByTitle(DefaultRootWindow(display_), title) != 0;
}

XWindowId XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    do {
        XWindowId window = FindByTitle(DefaultRootWindow(display_), title);
        if (window != 0) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, window, &attributes) &&
                attributes.map_state == IsViewable)
                return window;
        }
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
    Size(window, width, height);
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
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
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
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
            if (e.find('=') == std::string::npos)
                unsetenv(e.c_str());
            else
                putenv(const_cast<char*>(e.c_str()));
        }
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
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
}

ChildProgram::~ChildProgram()
{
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
    while (outFd_ >= 0 && (n = read(outFd_, chunk, sizeof chunk)) > 0)
        out_.append(chunk, size_t(n));
    while (errFd_ >= 0 && (n = read(errFd_, chunk, sizeof chunk)) > 0)
        err_.append(chunk, size_t(n));
}

bool ChildProgram::Wait(std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (!ended_) {
        Drain();
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Drain();
    return true;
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
