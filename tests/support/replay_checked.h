// The replay tests' own checks: a recording's bytes through replay::Check,
// as a gtest assertion whose failure says why the file does not pass; and a
// child's replay against the child's recording.
#pragma once

#include "media/replay.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <string>

inline ::testing::AssertionResult Checked(const std::string& bytes, replay::Summary& summary)
{
    std::string why;
    if (replay::Check(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), summary,
                      why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

// The replaying child ended with status 0 and printed what the recording
// one did (called through ASSERT_NO_FATAL_FAILURE).
inline void ExpectReplayedAsRecorded(const ChildResult& replayed, const ChildResult& recorded)
{
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}
