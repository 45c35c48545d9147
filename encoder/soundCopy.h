#pragma once

#include "encoder/ffmpegCommand.h"
#include "encoder/probe.h"

#include <string>
#include <vector>

namespace encoder {

// MP3 sound made for its join, piece by piece, can be copied into the join
// instead of being decoded and encoded once more (which costs the join most
// of its time once the pictures are copied, and the sound a generation).
// MP3 comes in frames of 1152 samples (576 below 32 kHz), so a piece's sound
// cannot end exactly where its picture does. Each piece keeps the whole
// frames that bring the sound so far nearest to the pictures so far: no
// piece starts more than half a frame (13 ms at 44.1 kHz) from its picture,
// and the error never adds up. The last piece keeps enough to outlast the
// picture, as an encoder's last frame does.

// Samples in one MP3 frame at `sampleRate`: 1152 for MPEG-1, 576 for the
// lower rates of MPEG-2 and 2.5.
long Mp3FrameSamples(int sampleRate);

// Whether an input's sound can be copied as the sound of a piece of
// `frames` pictures: MP3 at the plan's rate and channels, from time 0, held
// one frame to a packet (an AVI stream that counts its time in frames), with
// enough frames to last as long as the picture.
bool SoundCoversThePiece(const FfmpegPlan& plan, const InputFacts& input, long frames);

// How many MP3 frames of each piece's sound a join into AVI keeps when it
// copies the sound; empty when it cannot: some piece's sound was not made
// for this join (its mark) or does not cover its picture.
std::vector<long> CopiedSoundFrames(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs);

// The concat demuxer's list that takes the first `kept[i]` frames of each
// input's sound, one after another with no gap. `currentFolder` completes
// relative paths.
std::string CopiedSoundList(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs,
                            const std::vector<long>& kept, const std::string& currentFolder);

} // namespace encoder
