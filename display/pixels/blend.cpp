#include "display/blend.h"

// Plain loops over the formula; vector versions are chosen where the
// processor has them.
void BlendSpan(Color* first, std::ptrdiff_t count, Color color)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i] = Blend(first[i], color);
}

void AddSpan(Color* first, std::ptrdiff_t count, Color color)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i] = Add(first[i], color);
}

void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) dst[i] = Blend(dst[i], src[i]);
}

void AddRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) dst[i] = Add(dst[i], src[i]);
}
