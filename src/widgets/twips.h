#pragma once
// Geometry stays in twips, as the forms were laid out: 15 twips a pixel.

#include <QRect>
#include <algorithm>

namespace kavo {

inline constexpr double kTwipsPerPixel = 15.0;

// The main window's own panels drop a pixel's fraction where the other forms round it; each keeps
// the pixels it has always shown.
enum class PixelFraction { rounded, dropped };

constexpr int to_pixels(double twips, PixelFraction fraction = PixelFraction::rounded) {
    return fraction == PixelFraction::rounded ? int(twips / kTwipsPerPixel + 0.5) : int(twips / kTwipsPerPixel);
}

// A control's place in pixels; it is never less than a pixel wide or high.
constexpr QRect twips(double left, double top, double width, double height,
                      PixelFraction fraction = PixelFraction::rounded) {
    return QRect(to_pixels(left, fraction), to_pixels(top, fraction), std::max(1, to_pixels(width, fraction)),
                 std::max(1, to_pixels(height, fraction)));
}

// The same with the fractions dropped, as the right-hand panels place their controls.
constexpr QRect twips_dropped(double left, double top, double width, double height) {
    return twips(left, top, width, height, PixelFraction::dropped);
}

}  // namespace kavo
