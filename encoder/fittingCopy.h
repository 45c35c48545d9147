#pragma once

#include "encoder/ffmpegCommand.h"
#include "encoder/probe.h"

#include <string>
#include <vector>

namespace encoder {

// A conversion whose input's picture already is what the intermediate's
// would be copies it instead of encoding it: the requested frame size at the
// output rate, constant, square pixels, upright, progressive, MPEG-4 part 2
// without B-frames in AVI, from time 0 with a packet for every frame. Its
// sound, whatever it is (or silence, when it has none), is encoded as in any
// conversion, so it need not be MP3 already. A conversion told its join's settings
// (plan.markPicture's mark) copies only an input that carries that mark or whose picture shows it
// was encoded as the join wants (EncodedLikeTheJoin); any other input is encoded with the join's
// settings, which the join then copies.
bool InputFitsIntermediate(const EncoderOptions& options, const FfmpegPlan& plan,
                           const InputFacts& input);

// Whether an unmarked input's picture is evidently what the join would
// encode: its codec, size, rate and shape, its bit rate within a tenth of
// the join's, and a key frame at least as often as the join puts them (the
// join's other settings only change how the bits were spent). The key
// frames are read by the probe: see ProbeInput.
bool EncodedLikeTheJoin(const FfmpegPlan& plan, const InputFacts& input);

// Whether a conversion that marks its sound for the join may copy the
// input's sound too: MP3 already at the join's rate and channels that lasts
// as long as the picture (see SoundCoversThePiece). Encoding it again could
// only lose, and the join takes from it just the frames its picture needs.
bool SoundServesTheJoin(const EncoderOptions& options, const FfmpegPlan& plan,
                        const InputFacts& input);

// The run that copies such an input's picture into the intermediate and
// encodes its sound as every conversion does (held to the picture's length,
// so the intermediate stays time-exact), or copies it with `copySound`; it
// also decodes the picture to nothing, so that damage in it is reported as
// in an encoding run, and writes the mark the plan writes.
std::vector<std::string> FittingCopyRun(const FfmpegPlan& plan, const InputFacts& input,
                                        const std::string& output, bool copySound = false);

} // namespace encoder
