// For the flood fill tests and the fuzz target: the region as a breadth-first
// search of one pixel at a time.
#pragma once

#include "display/flood_fill.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace flood_reference {

// Every pixel of the w x h picture `words` (rows without gaps) reached from
// (x, y) through neighbours of its word: 1 in the region, 0 elsewhere.
inline std::vector<int> BreadthFirst(const Color* words, int w, int h, int x, int y, Connectivity c)
{
    std::vector<int> region(std::size_t(w) * std::size_t(h), 0);
    auto at = [&](int px, int py) {
        return words[std::size_t(px) + std::size_t(py) * std::size_t(w)];
    };
    const Color seed = at(x, y);
    std::deque<std::pair<int, int>> queue = {{x, y}};
    region[std::size_t(x) + std::size_t(y) * std::size_t(w)] = 1;
    while (!queue.empty()) {
        const auto [qx, qy] = queue.front();
        queue.pop_front();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (c == Connectivity::Four && dx != 0 && dy != 0))
                    continue;
                const int nx = qx + dx, ny = qy + dy;
                if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
                int& mark = region[std::size_t(nx) + std::size_t(ny) * std::size_t(w)];
                if (mark == 0 && at(nx, ny) == seed) {
                    mark = 1;
                    queue.push_back({nx, ny});
                }
            }
    }
    return region;
}

}  // namespace flood_reference
