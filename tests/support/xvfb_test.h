// The fixture of the tests that drive a real window: their own Xvfb and a
// client of it that sends input through XTest. A test's SetUp calls this one
// first and stops where it failed.
#pragma once

#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
        ASSERT_TRUE(client.Ok());
        ASSERT_TRUE(client.HasXTest()) << "the X server has no XTest extension";
    }

    XvfbServer server;
    XClient client{server.Name()};
};
