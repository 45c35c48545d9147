#include "encoder/soundCopy.h"

#include "encoder/filterGraph.h"

#include <cmath>

namespace encoder {

long Mp3FrameSamples(int sampleRate) {
    return sampleRate >= 32000 ? 1152 : 576;
}

bool SoundCoversThePiece(const FfmpegPlan& plan, const InputFacts& input, long frames) {
    if (!input.hasAudio || input.audioCodec != "mp3" || input.sampleRate != plan.sampleRate ||
        input.channels != plan.channels || plan.frameRate.num <= 0)
        return false;
    const long frameSamples = Mp3FrameSamples(plan.sampleRate);
    const double frameSeconds = double(frameSamples) / plan.sampleRate;
    // One tick a frame: each packet is one frame, so packets count the time.
    const bool tickPerFrame =
        input.audioTimeBase.den > 0 &&
        input.audioTimeBase.num * long(plan.sampleRate) == frameSamples * input.audioTimeBase.den;
    return tickPerFrame && input.formatStart == 0 && std::abs(input.audioStart) < 0.001 &&
           input.audioPackets > 0 &&
           std::abs(input.audioDuration - double(input.audioPackets) * frameSeconds) <
               frameSeconds / 2 &&
           double(input.audioPackets * frameSamples) >= PictureSamples(plan, frames);
}

std::vector<long> CopiedSoundFrames(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs) {
    if (plan.soundMark.empty() || plan.container.muxer != "avi" || inputs.empty() ||
        plan.pieceFrames.size() != inputs.size())
        return {};
    const double frameSamples = double(Mp3FrameSamples(plan.sampleRate));
    std::vector<long> kept;
    long picturesSoFar = 0;
    long soundSoFar = 0; // MP3 frames
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].soundMark != plan.soundMark ||
            !SoundCoversThePiece(plan, inputs[i], plan.pieceFrames[i]))
            return {};
        picturesSoFar += plan.pieceFrames[i];
        const double wanted = PictureSamples(plan, picturesSoFar) / frameSamples;
        const long soundEnd =
            i + 1 < inputs.size() ? std::lround(wanted) : long(std::ceil(wanted - 1e-9));
        const long frames = soundEnd - soundSoFar;
        if (frames < 1 || frames > inputs[i].audioPackets)
            return {};
        kept.push_back(frames);
        soundSoFar = soundEnd;
    }
    return kept;
}

std::string CopiedSoundList(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs,
                            const std::vector<long>& kept, const std::string& currentFolder) {
    const double frameSeconds = double(Mp3FrameSamples(plan.sampleRate)) / plan.sampleRate;
    std::string list;
    for (std::size_t i = 0; i < inputs.size() && i < kept.size(); ++i) {
        // The demuxer ends a file at its first packet, of any stream, at or
        // past the out point: a quarter frame before the first sound frame
        // left out, that comes after every frame kept, which the file stores
        // before any later picture (ffmpeg interleaves its files by time).
        list += ConcatListEntry(inputs[i].path, currentFolder) +
                ConcatDirective("outpoint", (double(kept[i]) - 0.25) * frameSeconds) +
                ConcatDirective("duration", double(kept[i]) * frameSeconds);
    }
    return list;
}

} // namespace encoder
