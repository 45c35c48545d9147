#include "encoder/piecedPlan.h"

#include "encoder/filterGraph.h"
#include "encoder/joinHint.h"
#include "encoder/soundCopy.h"

#include <cmath>

namespace encoder {

namespace {

// The concat demuxer would otherwise take a file's longest stream as its
// length (an intermediate's sound ends a little after its picture), and
// the next piece would start late.
std::string ListEntry(const std::string& path, const std::string& currentFolder, long frames,
                      const Rate& rate) {
    return ConcatListEntry(path, currentFolder) +
           ConcatDirective("duration", double(frames) / rate.value());
}

// Containers into which pictures copied from AVI pieces were shown to join
// frame for frame. MPEG program streams keep their one-run rule (see PartsFor).
bool TakesCopiedPieces(const Container& container) {
    for (const char* muxer : {"avi", "asf", "flv", "mp4", "mov"})
        if (container.muxer == muxer)
            return true;
    return false;
}

} // namespace

bool PictureIsThePiece(const FfmpegPlan& plan, const InputFacts& input, long frames) {
    const double frame = 1.0 / plan.frameRate.value();
    return input.formatName.rfind("avi", 0) == 0 &&
           input.videoCodec == ProbedCodecName(plan.videoEncoder) && input.width == plan.width &&
           input.height == plan.height && SameRate(input.frameRate, plan.frameRate) &&
           input.videoPackets == frames && input.timedPictureSpan < 0 && EveryFrameAPacket(input) &&
           input.formatStart == 0 && std::abs(input.videoStart) < frame / 2 &&
           !input.interlaced() && input.rotation == 0 && !input.reordersFrames;
}

std::vector<bool> CopyablePictures(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs) {
    std::vector<bool> copied(inputs.size(), false);
    if (plan.pictureMark.empty() || plan.pieceFrames.size() != inputs.size() ||
        !TakesCopiedPieces(plan.container) || !CopiesAcrossPieces(plan.videoEncoder))
        return copied;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        copied[i] = inputs[i].pictureMark == plan.pictureMark &&
                    PictureIsThePiece(plan, inputs[i], plan.pieceFrames[i]) &&
                    FitsFrameUnchanged(plan, inputs[i]);
    return copied;
}

std::size_t EncodedStretches(const std::vector<bool>& copied) {
    std::size_t stretches = 0;
    for (std::size_t i = 0; i < copied.size(); ++i)
        if (!copied[i] && (i == 0 || copied[i - 1]))
            ++stretches;
    return stretches;
}

PartedPlan BuildPiecedPlan(const FfmpegPlan& plan, const std::vector<InputFacts>& inputs,
                           const std::vector<bool>& copied, const std::string& output,
                           const std::vector<std::string>& stretchPaths,
                           const std::string& soundPath, const std::string& listPath,
                           const std::string& currentFolder) {
    PartedPlan pieced;
    // Encoded as the copied pieces were: each keeps to the bit rate on its own.
    FfmpegPlan piecePlan = plan;
    // In AVI like the copied pieces, so every picture the assembly reads is alike.
    piecePlan.container = Container{"avi", "AVI"};
    const std::vector<std::string> rate = PieceRateArgs(plan);
    piecePlan.videoArgs.insert(piecePlan.videoArgs.end(), rate.begin(), rate.end());
    long pieceStart = 0;
    std::size_t stretch = 0;
    for (std::size_t i = 0; i < inputs.size();) {
        if (copied[i]) {
            pieced.partList +=
                ListEntry(inputs[i].path, currentFolder, plan.pieceFrames[i], plan.frameRate);
            pieceStart += plan.pieceFrames[i];
            ++i;
            continue;
        }
        // Pieces next to each other that are not copied are encoded in one run.
        long stretchEnd = pieceStart;
        while (i < inputs.size() && !copied[i])
            stretchEnd += plan.pieceFrames[i++];
        const std::string& path = stretchPaths[stretch++];
        pieced.runs.push_back(PictureRun(piecePlan, inputs, pieceStart, stretchEnd, path));
        pieced.partList += ListEntry(path, {}, stretchEnd - pieceStart, plan.frameRate);
        pieceStart = stretchEnd;
    }
    if (!pieced.runs.empty()) {
        pieced.runs.push_back(SoundRun(plan, inputs, soundPath));
        pieced.assembly = AssemblyRun(plan, listPath, soundPath, output);
        return pieced;
    }
    // Every picture copied: one run copies them and encodes the sound straight
    // into the output (no scratch sound, no second pass over it), or copies
    // the sound too where each piece's was made for the join; the sound tells
    // how far the job has come.
    PartRun run;
    run.args = QuietRun(true);
    run.args.insert(run.args.end(), {"-f", "concat", "-safe", "0", "-i", FileUrl(listPath)});
    if (const std::vector<long> kept = CopiedSoundFrames(plan, inputs); !kept.empty()) {
        pieced.soundList = CopiedSoundList(plan, inputs, kept, currentFolder);
        run.args.insert(run.args.end(), {"-f", "concat", "-safe", "0", "-i", FileUrl(soundPath),
                                         "-map", "0:v:0", "-map", "1:a:0", "-c", "copy"});
    } else {
        const std::vector<std::string> sound = SoundGraphArgs(plan, inputs, 1);
        run.args.insert(run.args.end(), sound.begin(), sound.end());
        run.args.insert(run.args.end(), {"-map", "0:v:0", "-map", "[aout]", "-c:v", "copy"});
        run.args.insert(run.args.end(), plan.audioArgs.begin(), plan.audioArgs.end());
    }
    run.args.insert(run.args.end(), plan.markArgs.begin(), plan.markArgs.end());
    const std::vector<std::string> out = OutputArgs(plan.container.muxer, output);
    run.args.insert(run.args.end(), out.begin(), out.end());
    run.seconds = plan.totalSeconds;
    pieced.runs.push_back(run);
    return pieced;
}

} // namespace encoder
