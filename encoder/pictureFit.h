#pragma once

#include <string>

namespace encoder {

// Where a piece's picture lies in the output frame: scaled to width x height
// output pixels at (x, y), the rest black.
struct Placement {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Fits a picture shown at `aspect` (width over height) into a frame of
// frameWidth x frameHeight pixels shown at `frameAspect`, keeping its shape:
// full width with bars above and below (letterbox) or full height with bars
// beside it (pillarbox), centred. A picture whose shape is within a hair of
// the frame's fills it exactly, so sources that match are never framed by a
// line of black. Sizes and offsets are even, as 4:2:0 colour needs them.
Placement FitPicture(double aspect, int frameWidth, int frameHeight, double frameAspect);

// "16:9", "16/9" or "1.7778" as a number; 0 when the text is none of these.
double AspectValue(const std::string& text);

} // namespace encoder
