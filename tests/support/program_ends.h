// How the tests that drive an example under X end it: Escape, as a user
// would, and the program gone within 5 s with status 0. Called through
// ASSERT_NO_FATAL_FAILURE where more follows.
#pragma once

#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <chrono>

inline void EndWithEscape(XClient& client, ChildProgram& program)
{
    ASSERT_TRUE(client.Tap("Escape"));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(5))) << "still running after Escape";
    EXPECT_EQ(program.status(), 0) << program.Out() << program.Err();
}
