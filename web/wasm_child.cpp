// RunInChild (tests/support/child_process.h) for the wasm tests under node,
// where there is no fork: the test binary runs again in a second node
// process, given only the current test and the number of the call to run
// (BC_WASM_CHILD="TEST k"). There the earlier calls return at once, the k-th
// runs its body and exits, and GoogleTest prints nothing (wasm_test_main.cpp),
// so what the parent reads is what the body printed and how it ended.
#include "tests/support/child_process.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Starts the child and waits for it; its output stays in JavaScript until
// fetched. Returns the exit status, -1 when it was killed at the deadline.
// clang-format off
EM_JS(int, RunChildProcess, (const char* test, int call, double timeoutMs), {
    const name = UTF8ToString(test);
    const child = require('child_process').spawnSync(
        process.execPath, process.execArgv.concat([process.argv[1], '--gtest_filter=' + name]), {
            env: Object.assign({}, process.env, {BC_WASM_CHILD: name + ' ' + call}),
            timeout: timeoutMs,
            maxBuffer: 1 << 26
        });
    Module.bcChild = [child.stdout || "", child.stderr || ""];
    return typeof child.status == "number" ? child.status : -1;
});

EM_JS(int, ChildTextSize, (int which), { return lengthBytesUTF8(Module.bcChild[which].toString()); });
EM_JS(void, ChildText, (int which, char* to, int size), {
    stringToUTF8(Module.bcChild[which].toString(), to, size + 1);
});
// clang-format on

std::string Text(int which)
{
    std::string text(std::size_t(ChildTextSize(which)), '\0');
    ChildText(which, text.data(), int(text.size()));
    return text;
}

std::string CurrentTest()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? "" : std::string(info->test_suite_name()) + "." + info->name();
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

    ChildResult result;
    const char* asked = std::getenv("BC_WASM_CHILD");
    if (asked != nullptr) {  // the child: run only the call asked for
        if (std::string(asked) == test + " " + std::to_string(call)) {
            body();
            (void)std::fflush(nullptr);
            std::exit(0);
        }
        return result;
    }
    const int status = RunChildProcess(test.c_str(), call, double(timeout.count()));
    result.out = Text(0);
    result.err = Text(1);
    result.timedOut = status < 0;
    result.exited = status >= 0;
    result.status = status;
    return result;
}
