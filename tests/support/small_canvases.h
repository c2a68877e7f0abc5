// The small canvases the random shape tests draw in and around, one size at
// a time: `body(w, h, reach)`, reach how far past the canvas (twice its
// longer side and 3) a shape's coordinates go. A fatal failure ends it, as
// it would the loop written out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

template <class Body>
void ForSmallCanvases(std::initializer_list<std::pair<int, int>> sizes, Body body)
{
    for (const std::pair<int, int>& size : sizes) {
        const int w = size.first, h = size.second;
        body(w, h, 2 * std::max(w, h) + 3);
        if (::testing::Test::HasFatalFailure()) return;
    }
}
