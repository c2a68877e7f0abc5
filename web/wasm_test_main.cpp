// The wasm tests' main: GoogleTest's own, silent in a child that RunInChild
// started (wasm_child.cpp), whose output is the code under test's alone.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("BC_WASM_CHILD") != nullptr) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    // Exited rather than returned: in a test linked with ASYNCIFY (whose
    // sleeps unwind main to the event loop) main's return value is lost
    // and node would end with status 0 whatever failed.
    std::exit(RUN_ALL_TESTS());
}
