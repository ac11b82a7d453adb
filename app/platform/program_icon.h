#pragma once

#include <QIcon>

// The program icon, built from its three images: 32 x 32 in two colours,
// 32 x 32 and 16 x 16 in sixteen colours. A QIcon keeps one image per size,
// so it holds the 32 x 32 image that suits a screen of the given colour depth
// (bits per pixel) and the 16 x 16 image.
QIcon programIcon(int colourDepth);
