#pragma once

#include "encoder/ffmpegCommand.h"
#include "encoder/probe.h"

#include <string>
#include <vector>

namespace encoder {

// ffmpeg's options that open one input, entered at `seekSeconds` when that is
// above 0.
std::vector<std::string> InputArgs(const InputFacts& input, long seekSeconds = 0);

// The filters that fit one input's picture, as ffmpeg hands it over (turned
// upright), into the output frame keeping its shape: scaled, and padded with
// black where its shape differs from the frame's. Ends in ",".
std::string FitChain(const FfmpegPlan& plan, const InputFacts& input);

// The samples of sound that `frames` of the plan's pictures last, not rounded.
double PictureSamples(const FfmpegPlan& plan, long frames);

// Whether the fit leaves the picture as it is: already the frame's size and shape.
bool FitsFrameUnchanged(const FfmpegPlan& plan, const InputFacts& input);

// The filters for frames [fromFrame, toFrame) of one input's picture, read
// from ffmpeg input `inputIndex` (which ffmpeg has turned upright): woven
// fields made into whole frames, fitted into the output frame keeping its shape, brought to the
// output rate from the start of the file and held to whole frames, so pieces
// cut anywhere fit together frame for frame. Ends without an output label.
std::string VideoChain(const FfmpegPlan& plan, const InputFacts& input, int inputIndex,
                       long fromFrame, long toFrame);

// The filters for one input's sound lasting `frames` output frames: resampled,
// gaps filled, padded or cut to exactly the picture's length (silence for an
// input without sound), so every piece starts in step. Ends without a label.
std::string SoundChain(const FfmpegPlan& plan, const InputFacts& input, int inputIndex,
                       long frames);

// What follows the joined sound before its encoder: the first samples, as
// many as the encoder puts before the sound, are left out and the rest keep
// their times. The encoder's own start then fills their place, so its first
// packet has time 0, nothing moves the picture, and every player hears each
// sound where it was made, whether or not it skips the encoder's start.
// Starts with "," when not empty.
std::string SoundTail(const FfmpegPlan& plan);

} // namespace encoder
