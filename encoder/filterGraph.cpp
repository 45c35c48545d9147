#include "encoder/filterGraph.h"

#include "encoder/pictureFit.h"

#include <cmath>
#include <cstdio>

namespace encoder {

namespace {

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string RateText(const Rate& rate) {
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string ChannelLayout(int channels) {
    static const char* const names[] = {"mono", "stereo", "2.1", "quad",
                                        "5.0",  "5.1",    "6.1", "7.1"};
    return channels >= 1 && channels <= 8 ? names[channels - 1] : "stereo";
}

// Fields woven into frames are separated and each frame rebuilt from both,
// one frame out for each frame in, so frame counts and times stay.
std::string Deinterlace(const InputFacts& input) {
    if (!input.interlaced())
        return {};
    return std::string("bwdif=mode=send_frame:parity=") + (input.topFieldFirst() ? "tff" : "bff") +
           ":deint=all,";
}

} // namespace

// ffmpeg turns a picture upright as it decodes it (and leaves the turn out
// of the output's own display matrix, which it would otherwise copy), so the
// fit takes the upright shape.
std::string FitChain(const FfmpegPlan& plan, const InputFacts& input) {
    const Placement placed =
        FitPicture(input.displayAspect(), plan.width, plan.height, plan.frameAspect);
    std::string chain =
        "scale=" + std::to_string(placed.width) + ":" + std::to_string(placed.height) + ",";
    if (placed.width != plan.width || placed.height != plan.height)
        chain += "pad=" + std::to_string(plan.width) + ":" + std::to_string(plan.height) + ":" +
                 std::to_string(placed.x) + ":" + std::to_string(placed.y) + ",";
    return chain;
}

double PictureSamples(const FfmpegPlan& plan, long frames) {
    return double(frames) * plan.sampleRate * double(plan.frameRate.den) /
           double(plan.frameRate.num);
}

bool FitsFrameUnchanged(const FfmpegPlan& plan, const InputFacts& input) {
    return input.width == plan.width && input.height == plan.height &&
           FitChain(plan, input) ==
               "scale=" + std::to_string(plan.width) + ":" + std::to_string(plan.height) + ",";
}

std::vector<std::string> InputArgs(const InputFacts& input, long seekSeconds) {
    std::vector<std::string> args;
    if (seekSeconds > 0)
        args.insert(args.end(), {"-ss", std::to_string(seekSeconds)});
    args.insert(args.end(), {"-i", FileUrl(input.path)});
    return args;
}

std::string VideoChain(const FfmpegPlan& plan, const InputFacts& input, int inputIndex,
                       long fromFrame, long toFrame) {
    const std::string rate = RateText(plan.frameRate);
    std::string chain = "[" + std::to_string(inputIndex) + ":v:0]";
    // A piece that starts late skips the source's earlier pictures before the
    // costly filters; the margin leaves the rate step the neighbours it picks
    // from, and the deinterlacer the frames around its first.
    const double sourceStep = input.frameRate.num > 0 ? 1.0 / input.frameRate.value() : 1.0;
    const double skip = double(fromFrame) / plan.frameRate.value() - 2.0 - 2.0 * sourceStep;
    if (fromFrame > 0 && skip > 0)
        chain += "trim=start=" + Number(skip) + ",";
    chain += Deinterlace(input) + FitChain(plan, input) + "setsar=1,fps=fps=" + rate +
             ":start_time=0,format=yuv420p,tpad=stop=-1:stop_mode=clone,trim=";
    if (fromFrame > 0)
        chain += "start_frame=" + std::to_string(fromFrame) + ":";
    chain += "end_frame=" + std::to_string(toFrame);
    if (fromFrame > 0)
        chain += ",setpts=PTS-STARTPTS";
    return chain;
}

std::string SoundChain(const FfmpegPlan& plan, const InputFacts& input, int inputIndex,
                       long frames) {
    const long samples = std::lround(PictureSamples(plan, frames));
    const std::string layout = ChannelLayout(plan.channels);
    std::string chain;
    if (input.hasAudio)
        chain = "[" + std::to_string(inputIndex) +
                ":a:0]aresample=" + std::to_string(plan.sampleRate) +
                ":async=1:first_pts=0,aformat=channel_layouts=" + layout + ",apad,";
    else
        chain = "anullsrc=r=" + std::to_string(plan.sampleRate) + ":cl=" + layout + ",";
    return chain + "atrim=end_sample=" + std::to_string(samples);
}

std::string SoundTail(const FfmpegPlan& plan) {
    const long samples = std::lround(PictureSamples(plan, TotalFrames(plan)));
    // A sound shorter than the encoder's start is left whole: nothing would remain.
    if (plan.audioPadding <= 0 || plan.audioPadding >= samples)
        return {};
    return ",atrim=start_sample=" + std::to_string(plan.audioPadding);
}

} // namespace encoder
