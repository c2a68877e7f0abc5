// RunInChild (child_process.h) on Windows, where there is no fork: the test
// program runs again as a child process, given only the current test and
// the number of the call to run (BC_CHILD="TEST k"). There the earlier calls
// return at once what they returned in the parent (handed over in a file,
// BC_CHILD_RESULTS), the k-th runs its body and exits, and GoogleTest prints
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

// The results of a test's earlier calls, for its child to return again.
void Put(std::FILE* file, const std::string& text)
{
    const unsigned long long size = text.size();
    std::fwrite(&size, sizeof size, 1, file);
    std::fwrite(text.data(), 1, text.size(), file);
}

bool Get(std::FILE* file, std::string& text)
{
    unsigned long long size = 0;
    if (std::fread(&size, sizeof size, 1, file) != 1 || size > (1ull << 32)) return false;
    text.resize(std::size_t(size));
    return size == 0 || std::fread(&text[0], 1, text.size(), file) == text.size();
}

bool Save(const std::string& path, const std::vector<ChildResult>& results)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (const ChildResult& r : results) {
        Put(file, r.out);
        Put(file, r.err);
        const int facts[3] = {int(r.exited), r.status, int(r.timedOut)};
        std::fwrite(facts, sizeof facts, 1, file);
    }
    return std::fclose(file) == 0;
}

std::vector<ChildResult> Load(const char* path)
{
    std::vector<ChildResult> results;
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return results;
    for (;;) {
        ChildResult r;
        int facts[3] = {};
        if (!Get(file, r.out) || !Get(file, r.err) || std::fread(facts, sizeof facts, 1, file) != 1)
            break;
        r.exited = facts[0] != 0;
        r.status = facts[1];
        r.timedOut = facts[2] != 0;
        results.push_back(r);
    }
    std::fclose(file);
    return results;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body, std::chrono::milliseconds timeout)
{
    // The calls of one test are numbered from 1, in the parent and the child alike.
    static std::string test;
    static int calls = 0;
    static std::vector<ChildResult> earlier;  // this test's calls so far
    const std::string current = CurrentTest();
    if (current != test) {
        test = current;
        calls = 0;
        earlier.clear();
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
        // An earlier call, which the parent ran: what it gave there, so
        // that the test's assertions on it let the child reach its call
        // (what that child wrote to a folder of the test is there too).
        static const std::vector<ChildResult> given = Load(std::getenv("BC_CHILD_RESULTS"));
        if (std::size_t(call) <= given.size()) return given[std::size_t(call) - 1];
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
    wchar_t temp[MAX_PATH + 1];
    const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
    char results[MAX_PATH * 4 + 64] = "";
    if (!earlier.empty() && tempLength > 0 && tempLength <= MAX_PATH) {
        std::string folder(tempLength * 4, '\0');
        folder.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, temp, int(tempLength), &folder[0],
                                                      int(folder.size()), nullptr, nullptr)));
        std::snprintf(results, sizeof results, "%sbc-child-%lu-%d.results", folder.c_str(),
                      (unsigned long)GetCurrentProcessId(), call);
        if (Save(results, earlier)) SetEnvironmentVariableA("BC_CHILD_RESULTS", results);
    }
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
    SetEnvironmentVariableA("BC_CHILD_RESULTS", nullptr);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        if (results[0] != '\0') std::remove(results);
        earlier.push_back(result);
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
    if (results[0] != '\0') std::remove(results);
    earlier.push_back(result);
    return result;
}
