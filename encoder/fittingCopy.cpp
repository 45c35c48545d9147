#include "encoder/fittingCopy.h"

#include "encoder/filterGraph.h"
#include "encoder/piecedPlan.h"
#include "encoder/soundCopy.h"

#include <cmath>

namespace encoder {

bool InputFitsIntermediate(const EncoderOptions& options, const FfmpegPlan& plan,
                           const InputFacts& input) {
    // Only the conversion pass's own command (one input, MP3 as it writes
    // it), or that command with its join's settings.
    const bool plain = !options.lavcOptsGiven && !options.lameOptsGiven && !options.channels &&
                       !options.sampleRate;
    const bool conversion = options.inputs.size() == 1 && options.videoMode == VideoMode::Lavc &&
                            options.audioMode == AudioMode::Mp3Lame &&
                            (plain || options.markPicture);
    if (!conversion || plan.pieceFrames.size() != 1 || plan.videoEncoder != "mpeg4")
        return false;
    if (options.markPicture && input.pictureMark != plan.pictureMark &&
        !EncodedLikeTheJoin(plan, input))
        return false;
    return PictureIsThePiece(plan, input, plan.pieceFrames.front()) && input.sarNum == input.sarDen;
}

bool EncodedLikeTheJoin(const FfmpegPlan& plan, const InputFacts& input) {
    // Rate control keeps a whole picture well within a tenth of its target.
    const double kbps = double(input.videoBitRate) / 1000.0;
    return plan.pieceFrames.size() == 1 && plan.videoKbps > 0 && plan.keyInterval > 0 &&
           input.pictureMark.empty() &&
           std::abs(kbps - double(plan.videoKbps)) <= 0.1 * double(plan.videoKbps) &&
           input.longestKeyInterval > 0 && input.longestKeyInterval <= plan.keyInterval &&
           PictureIsThePiece(plan, input, plan.pieceFrames.front()) &&
           FitsFrameUnchanged(plan, input);
}

bool SoundServesTheJoin(const EncoderOptions& options, const FfmpegPlan& plan,
                        const InputFacts& input) {
    return options.markSound && !plan.soundMark.empty() && plan.pieceFrames.size() == 1 &&
           SoundCoversThePiece(plan, input, plan.pieceFrames.front());
}

std::vector<std::string> FittingCopyRun(const FfmpegPlan& plan, const InputFacts& input,
                                        const std::string& output, bool copySound) {
    std::vector<std::string> args = QuietRun(true);
    // The picture is decoded only to hear of damage, which shows as the
    // bitstream is read: at an eighth of its size on one thread, that takes
    // half the time, and every report of the full decode still comes.
    args.insert(args.end(), {"-threads", "1", "-lowres", "3", "-i", FileUrl(input.path)});
    if (copySound) {
        args.insert(args.end(), {"-map", "0:v:0", "-map", "0:a:0", "-c", "copy"});
    } else {
        // The sound goes through the same chain as in any conversion: held to
        // the picture's length and started where the encoder's delay ends.
        const std::string sound =
            SoundChain(plan, input, 0, plan.pieceFrames.front()) + SoundTail(plan) + "[aout]";
        args.insert(args.end(),
                    {"-filter_complex", sound, "-map", "0:v:0", "-map", "[aout]", "-c:v", "copy"});
        args.insert(args.end(), plan.audioArgs.begin(), plan.audioArgs.end());
    }
    args.insert(args.end(), plan.markArgs.begin(), plan.markArgs.end());
    const std::vector<std::string> out = OutputArgs("avi", output);
    args.insert(args.end(), out.begin(), out.end());
    // Decoded to nothing, so that damage in the copied picture is reported.
    args.insert(args.end(), {"-map", "0:v:0", "-f", "null", "-"});
    return args;
}

} // namespace encoder
