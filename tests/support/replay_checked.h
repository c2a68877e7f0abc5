// A recording's bytes through replay::Check, as a gtest assertion whose
// failure says why the file does not pass.
#pragma once

#include "media/replay.h"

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
