#pragma once
// The back-test's windows place their controls in twips, as the forms they show were laid out.

#include "chart/ui/picture_box.h"

#include <QRect>
#include <algorithm>

namespace kavo {

// Each side rounded to pixels; a control is never less than a pixel wide or high.
inline QRect twips(double left, double top, double width, double height) {
    return QRect(to_pixels(left), to_pixels(top), std::max(1, to_pixels(width)), std::max(1, to_pixels(height)));
}

}  // namespace kavo
