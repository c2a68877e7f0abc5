// The drawing calls without a canvas: each draws into the screen's buffer.
#include "display/raster.h"

// Each call takes a new canvas from the global screen rather than keeping one, so it follows the
// current buffer pointer and size; without a buffer that canvas is empty.
void DrawRect(int x1, int y1, int x2, int y2, Color color)
{
    DrawRect(screen.Canvas(), x1, y1, x2, y2, color);
}
void FillRect(int x1, int y1, int x2, int y2, Color color)
{
    FillRect(screen.Canvas(), x1, y1, x2, y2, color);
}
void DrawLine(int x1, int y1, int x2, int y2, Color color)
{
    DrawLine(screen.Canvas(), x1, y1, x2, y2, color);
}

void DrawCircle(int cx, int cy, int r, Color color)
{
    DrawCircle(screen.Canvas(), cx, cy, r, color);
}
void FillCircle(int cx, int cy, int r, Color color)
{
    FillCircle(screen.Canvas(), cx, cy, r, color);
}

void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color)
{
    // The leading canvas selects the other overload; without it this function would call itself
    // forever.
    FillTriangle(screen.Canvas(), x1, y1, x2, y2, x3, y3, color);
}
