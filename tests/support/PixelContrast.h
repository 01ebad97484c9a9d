// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text read back from a picture of the window, as a person's eye meets it:
// its contrast against the background it stands on, and where its ink is.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace vostrel::test {

// The text in region of image (in the image's own pixels) against its
// background: the background is the region's most common colour, the text
// the colour farthest from it that a glyph's stem reaches (the few pixels of
// most contrast, not the edges smoothed into the background).
struct MeasuredContrast {
    double ratio = 1.0;
    QColor text, background;
    int inkPixels = 0; // pixels that differ from the background
    QString Describe() const;
};
MeasuredContrast MeasureContrast(const QImage& image, const QRect& region);

// The columns and rows of region that hold ink (pixels that stand out from
// the region's background); an empty rectangle when there is none.
QRect InkBounds(const QImage& image, const QRect& region);

// region, given in device-independent pixels of a picture drawn at the
// picture's device pixel ratio, in the picture's own pixels.
QRect InDevicePixels(const QImage& image, const QRect& region);

} // namespace vostrel::test
