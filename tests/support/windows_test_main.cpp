// The tests' main on Windows: GoogleTest's own, silent in a child that
// RunInChild started (child_process_windows.cpp), whose output is the code
// under test's alone.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test's own folders, for RunInChild to hand to its child, removed
// when the test ends.
class FoldersOfEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { temp_folder::Made().clear(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (std::getenv("BC_CHILD") == nullptr) temp_folder::RemoveMade();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new FoldersOfEachTest);
    temp_folder::Deferred() = true;
    if (std::getenv("BC_CHILD") != nullptr) {
        delete listeners.Release(listeners.default_result_printer());
        // The parent's folders, '|' between them (no Windows path holds one).
        const char* folders = std::getenv("BC_CHILD_FOLDERS");
        for (std::string rest = folders != nullptr ? folders : ""; !rest.empty();) {
            const std::size_t bar = rest.find('|');
            temp_folder::Given().push_back(rest.substr(0, bar));
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
    }
    return RUN_ALL_TESTS();
}
