// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PixelContrast.h"

#include "app/Colours.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace vostrel::test {

namespace {

// A pixel whose contrast to the background is below this is background
// (a gradient, a smoothed edge that barely shows).
constexpr double kInkContrast = 1.5;
// The text's colour is the one its strongest few pixels reach: one stray
// pixel does not make a text readable, and a stem is more than a few (a
// fifth of a small glyph's ink, as an ellipsis's dots).
constexpr std::size_t kStemPixels = 6;

QRgb Background(const QImage& image, const QRect& region)
{
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

} // namespace

QString MeasuredContrast::Describe() const
{
    return QStringLiteral("%1:1 (%2 on %3, %4 ink pixels)")
        .arg(ratio, 0, 'f', 2)
        .arg(text.name(), background.name())
        .arg(inkPixels);
}

MeasuredContrast MeasureContrast(const QImage& image, const QRect& area)
{
    MeasuredContrast measured;
    const QRect region = area & image.rect();
    if (region.isEmpty())
        return measured;
    const QColor background = QColor::fromRgb(Background(image, region));
    measured.background = measured.text = background;
    std::vector<std::pair<double, QRgb>> ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            const double ratio = ContrastRatio(QColor::fromRgb(pixel), background);
            if (ratio >= kInkContrast)
                ink.emplace_back(ratio, pixel);
        }
    measured.inkPixels = static_cast<int>(ink.size());
    const std::size_t stem = std::min(kStemPixels, ink.size() / 5);
    if (stem == 0)
        return measured;
    std::nth_element(ink.begin(), ink.begin() + static_cast<std::ptrdiff_t>(stem - 1), ink.end(), std::greater<>());
    measured.ratio = ink[stem - 1].first;
    measured.text = QColor::fromRgb(ink[stem - 1].second);
    return measured;
}

QRect InkBounds(const QImage& image, const QRect& area)
{
    const QRect region = area & image.rect();
    if (region.isEmpty())
        return {};
    const QColor background = QColor::fromRgb(Background(image, region));
    QRect bounds;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (ContrastRatio(QColor::fromRgb(image.pixel(x, y)), background) >= kInkContrast)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QRect InDevicePixels(const QImage& image, const QRect& region)
{
    const double ratio = image.devicePixelRatio();
    const QPoint topLeft(static_cast<int>(std::floor(region.left() * ratio)),
                         static_cast<int>(std::floor(region.top() * ratio)));
    const QPoint end(static_cast<int>(std::ceil((region.right() + 1) * ratio)),
                     static_cast<int>(std::ceil((region.bottom() + 1) * ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

} // namespace vostrel::test
