// A pixel position: what text returns and what polygons and polylines take.
#pragma once

struct Point {
    int x = 0;
    int y = 0;
};
