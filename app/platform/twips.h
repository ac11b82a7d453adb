#pragma once

#include <QRect>
#include <cmath>

// Stored places and sizes are in Twips, 1/1440 inch: 15 per pixel at 96 dpi.
namespace Twips {

constexpr int perInch = 1440;

inline int toPixels(int twips, double dotsPerInch)
{
    return static_cast<int>(std::lround(twips * dotsPerInch / perInch));
}

inline QRect toPixels(int left, int top, int width, int height, double dotsPerInch)
{
    return QRect(toPixels(left, dotsPerInch), toPixels(top, dotsPerInch),
                 toPixels(width, dotsPerInch), toPixels(height, dotsPerInch));
}

} // namespace Twips
