/*
 * Fits a picture of one shape into a frame of another by shrinking the overflowing side and
 * centring it on even offsets; AspectValue returns 0 for unreadable text, and FitPicture then
 * keeps the whole frame.
 */
#include "encoder/pictureFit.h"

#include <cmath>
#include <cstdlib>

namespace encoder {

namespace {

// Shapes closer than this to the frame's fill it: a 1 % stretch is not seen,
// a bar of a pixel or two is.
constexpr double kSameShape = 0.01;

int EvenAtLeastTwo(double value) {
    // Rounds to the nearest even number: 431.4 halves to 215.7, rounds to 216 and doubles to 432.
    const int even = 2 * int(std::lround(value / 2.0));
    return even < 2 ? 2 : even;
}

} // namespace

Placement FitPicture(double aspect, int frameWidth, int frameHeight, double frameAspect) {
    Placement whole{frameWidth, frameHeight, 0, 0};
    // Written as !(x > 0) so that a NaN aspect also falls back to the whole frame.
    if (!(aspect > 0) || !(frameAspect > 0) || frameWidth <= 0 || frameHeight <= 0 ||
        std::fabs(aspect / frameAspect - 1.0) < kSameShape)
        return whole;
    Placement placed = whole;
    if (aspect > frameAspect) {
        // 16:9 into 720x576 shown at 4:3 gives a height of 576 * 1.333 / 1.778 = 432.
        placed.height = std::min(frameHeight, EvenAtLeastTwo(frameHeight * frameAspect / aspect));
        // Halving and then doubling keeps the offset even: (576 - 432) / 4 * 2 = 72.
        placed.y = (frameHeight - placed.height) / 4 * 2;
    } else {
        placed.width = std::min(frameWidth, EvenAtLeastTwo(frameWidth * aspect / frameAspect));
        placed.x = (frameWidth - placed.width) / 4 * 2;
    }
    return placed;
}

double AspectValue(const std::string& text) {
    const auto separator = text.find_first_of(":/");
    char* end = nullptr;
    if (separator == std::string::npos) {
        const double value = std::strtod(text.c_str(), &end);
        // Any text after the number, or a value not above 0, gives 0.
        return end != text.c_str() && *end == '\0' && value > 0 ? value : 0;
    }
    const std::string numText = text.substr(0, separator);
    const std::string denText = text.substr(separator + 1);
    const double num = std::strtod(numText.c_str(), &end);
    if (end == numText.c_str() || *end != '\0')
        return 0;
    const double den = std::strtod(denText.c_str(), &end);
    if (end == denText.c_str() || *end != '\0')
        return 0;
    return num > 0 && den > 0 ? num / den : 0;
}

} // namespace encoder
