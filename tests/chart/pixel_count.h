#pragma once
// How many pixels of a picture have exactly one colour.

#include <QColor>
#include <QImage>

namespace kavo::testing {

inline int count_pixels(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    }
    return n;
}

}  // namespace kavo::testing
