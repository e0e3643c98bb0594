// Readability of what a grabbed window shows: relative luminance and contrast ratio of colours,
// and the contrast of the strongest mark ("ink") in an area against its commonest colour.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace Contrast {

inline double luminance(QColor c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

inline double ratio(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far a colour is from grey: 0 for black, white and greys.
inline int chroma(QColor c)
{
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
}

struct Ink {
    QColor background;
    QColor ink;
    double contrast = 1.0;
};

// The commonest colour of the area is its background; the pixel farthest from it in contrast is
// the ink of the text or mark drawn on it.
inline Ink inkIn(const QImage& image, QRect area)
{
    area &= image.rect();
    Ink out;
    if (area.isEmpty())
        return out;
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    out.background = QColor::fromRgb(commonest);
    out.ink = out.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double r = ratio(out.background, QColor::fromRgb(it.key()));
        if (r > out.contrast) {
            out.contrast = r;
            out.ink = QColor::fromRgb(it.key());
        }
    }
    return out;
}

} // namespace Contrast
