// RunInChild (child_process.h) on Windows, where there is no fork: the test
// program runs again as a child process, given only the current test and
// the number of the call to run (BC_CHILD="TEST k"). There the earlier calls
// return at once, the k-th runs its body and exits, and GoogleTest prints
// nothing (windows_test_main.cpp), so what the parent reads is what the
// body printed and how it ended.
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::string CurrentTest()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? "" : std::string(info->test_suite_name()) + "." + info->name();
}

// Everything the pipe gives until the child closes it.
void Drain(HANDLE pipe, std::string& into)
{
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) into.append(chunk, n);
    CloseHandle(pipe);
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body, std::chrono::milliseconds timeout)
{
    // The calls of one test are numbered from 1, in the parent and the child alike.
    static std::string test;
    static int calls = 0;
    const std::string current = CurrentTest();
    if (current != test) {
        test = current;
        calls = 0;
    }
    const int call = ++calls;
    const std::string tag = test + " " + std::to_string(call);

    ChildResult result;
    const char* asked = std::getenv("BC_CHILD");
    if (asked != nullptr) {  // the child: run only the call asked for
        if (tag == asked) {
            body();
            std::exit(0);  // flushes standard output, as the exit of a forked child does
        }
        // An earlier call, which the parent ran: a child that ended well,
        // so that the test's assertions on it let the child reach its call
        // (what that child wrote to a folder of the test is there too).
        result.exited = true;
        result.status = 0;
        return result;
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    std::wstring command = L"\"" + std::wstring(self, length) + L"\" --gtest_filter=";
    command += std::wstring(test.begin(), test.end());  // test names are ASCII
    SetEnvironmentVariableA("BC_CHILD", tag.c_str());
    // The folders this test made so far: the child's are these.
    std::string folders;
    for (const std::string& folder : temp_folder::Made())
        folders += (folders.empty() ? "" : "|") + folder;
    SetEnvironmentVariableA("BC_CHILD_FOLDERS", folders.c_str());
    std::fflush(nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    PROCESS_INFORMATION child{};
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &child);
    SetEnvironmentVariableA("BC_CHILD", nullptr);
    SetEnvironmentVariableA("BC_CHILD_FOLDERS", nullptr);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        return result;
    }
    std::thread out(Drain, outRead, std::ref(result.out));
    std::thread err(Drain, errRead, std::ref(result.err));
    if (WaitForSingleObject(child.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0) {
        result.timedOut = true;
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    out.join();
    err.join();
    // Windows ends a printed line with CRLF; the tests compare lines.
    for (std::string* text : {&result.out, &result.err}) {
        std::string lines;
        for (std::size_t i = 0; i < text->size(); ++i)
            if ((*text)[i] != '\r' || i + 1 >= text->size() || (*text)[i + 1] != '\n')
                lines += (*text)[i];
        *text = lines;
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    result.exited = !result.timedOut;
    result.status = result.exited ? int(status) : -1;
    return result;
}
