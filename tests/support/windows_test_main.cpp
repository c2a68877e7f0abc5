// The tests' main on Windows: GoogleTest's own, silent in a child that
// RunInChild started (child_process_windows.cpp), whose output is the code
// under test's alone.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("BC_CHILD") != nullptr) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    return RUN_ALL_TESTS();
}
