#pragma once

#include "encoder/ffmpegCommand.h"
#include "encoder/partedPlan.h"
#include "encoder/probe.h"

#include <string>
#include <vector>

namespace encoder {

// A join whose inputs are intermediates encoded for it (see joinHint.h)
// copies their pictures instead of encoding them again. Each piece stays a
// whole number of frames and starts on a key frame, so the pieces follow one
// another by stream copy; the sound is encoded whole, as in parts.

// Whether an input's picture already is, frame for frame, the piece of
// `frames` frames the plan would encode of it: an AVI picture of the plan's
// codec, size and rate, from time 0, a packet for every frame and no more,
// progressive, upright, without reordered frames. (Its shape and encoder
// settings are the caller's to check.)
bool PictureIsThePiece(const FfmpegPlan& plan, const InputFacts& input, long frames);

// Which inputs' pictures the join can copy: the input carries the plan's own
// mark (encoded with these very settings), holds exactly the frames the
// join makes of it, from time 0, at the output's size and rate, and nothing
// in the join would change its picture. Only into AVI, ASF/WMV, FLV, MP4 and
// QuickTime, where copied pieces are shown to play as one.
std::vector<bool> CopyablePictures(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs);

// How many runs must encode pictures when the pieces marked in `copied` are
// copied: one for each stretch of pieces next to each other that are not.
std::size_t EncodedStretches(const std::vector<bool>& copied);

// The join with the pieces marked in `copied` copied: each stretch of other
// pieces is encoded into stretchPaths[k] (as many as EncodedStretches; in
// AVI, as the copied pieces are), all the sound into `soundPath`, and the
// assembly copies the pictures in order, as the list it reads from
// `listPath` (in partList) names them, with the sound into `output`. With
// every picture copied there is one run and no assembly: it copies the
// pictures and encodes the sound into `output`, or copies the sound as well
// when every piece's sound was made for the join (see soundCopy.h): then
// `soundPath` is where the caller writes the sound's list (soundList).
// `currentFolder` completes relative input paths. Pure.
PartedPlan BuildPiecedPlan(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs,
                           const std::vector<bool>& copied, const std::string& output,
                           const std::vector<std::string>& stretchPaths,
                           const std::string& soundPath, const std::string& listPath,
                           const std::string& currentFolder);

} // namespace encoder
