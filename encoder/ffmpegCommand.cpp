#include "encoder/ffmpegCommand.h"

#include "encoder/filterGraph.h"
#include "encoder/pictureFit.h"
#include "encoder/soundTiming.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>

namespace encoder {

namespace {

std::string LowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

std::string RateText(const Rate& rate) {
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string ChannelLayout(int channels) {
    static const char* const names[] = {"mono", "stereo", "2.1", "quad",
                                        "5.0",  "5.1",    "6.1", "7.1"};
    return channels >= 1 && channels <= 8 ? names[channels - 1] : "stereo";
}

std::string PcmEncoder(const std::string& muxer) {
    // MPEG program streams carry big-endian LPCM; every other container little-endian.
    return muxer == "mpeg" || muxer == "vob" ? "pcm_s16be" : "pcm_s16le";
}

std::string AudioEncoder(const std::string& name, const std::string& muxer) {
    if (name == "mp3")
        return "libmp3lame";
    if (name == "vorbis")
        return "libvorbis";
    if (name == "opus")
        return "libopus";
    if (name == "pcm")
        return PcmEncoder(muxer);
    return name;
}

// FNV-1a, 64 bits: short, stable across builds and machines.
std::string Fingerprint(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Everything that decides how a picture of the output frame is encoded.
std::string PictureMarkOf(const FfmpegPlan& plan) {
    std::string settings = "1 " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                           " " + RateText(plan.frameRate);
    for (const std::string& arg : plan.videoArgs)
        settings += " " + arg;
    return "corvane picture " + Fingerprint(settings);
}

// Everything that decides how MP3 sound is encoded.
std::string SoundMarkOf(const FfmpegPlan& plan) {
    std::string settings =
        "1 " + std::to_string(plan.sampleRate) + " " + std::to_string(plan.channels);
    for (const std::string& arg : plan.audioArgs)
        settings += " " + arg;
    return "sound " + Fingerprint(settings);
}

} // namespace

std::vector<std::string> PieceRateArgs(const FfmpegPlan& plan) {
    if (plan.videoKbps <= 0)
        return {};
    return {"-bt", std::to_string(plan.videoKbps * 250)};
}

std::string VideoEncoderName(const std::string& name) {
    if (name == "h264" || name == "x264")
        return "libx264";
    if (name == "msmpeg4v3")
        return "msmpeg4";
    if (name == "xvid")
        return "libxvid";
    return name;
}

long TotalFrames(const FfmpegPlan& plan) {
    return std::accumulate(plan.pieceFrames.begin(), plan.pieceFrames.end(), 0L);
}

bool IsMpegVideoFamily(const std::string& encoder) {
    for (const char* name : {"mpeg1video", "mpeg2video", "mpeg4", "msmpeg4", "msmpeg4v2", "wmv1",
                             "wmv2", "flv", "h263", "h263p"})
        if (encoder == name)
            return true;
    return false;
}

std::string FileUrl(const std::string& path) {
    return "file:" + path;
}

std::vector<std::string> OutputArgs(const std::string& muxer, const std::string& path) {
    return {"-max_muxing_queue_size", "4096", "-f", muxer, "-y", FileUrl(path)};
}

std::vector<std::string> QuietRun(bool reportProgress) {
    std::vector<std::string> args{"-hide_banner", "-nostdin", "-loglevel", "error", "-nostats"};
    if (reportProgress)
        args.insert(args.end(), {"-progress", "pipe:1", "-stats_period", "0.25"});
    return args;
}

std::string ConcatListEntry(const std::string& path, const std::string& currentFolder) {
    const std::string whole =
        path.front() == '/' || currentFolder.empty() ? path : currentFolder + "/" + path;
    std::string quoted;
    for (const char c : whole) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return "file '" + FileUrl(quoted) + "'\n";
}

std::string ConcatDirective(const char* name, double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %.6f\n", name, seconds);
    return text;
}

Container ContainerFor(const std::string& outputPath, const std::string& videoEncoder) {
    const std::string ext = LowerExtension(outputPath);
    if (ext == "mpg" || ext == "mpeg") {
        // MPEG-1 video goes into an MPEG-1 system stream; anything else needs MPEG-2's.
        return videoEncoder == "mpeg1video" ? Container{"mpeg", "MPEG program stream"}
                                            : Container{"vob", "MPEG program stream"};
    }
    if (ext == "vob")
        return {"vob", "VOB"};
    if (ext == "mp4")
        return {"mp4", "MP4"};
    if (ext == "mov")
        return {"mov", "QuickTime"};
    if (ext == "wmv" || ext == "asf")
        return {"asf", "ASF"};
    if (ext == "flv")
        return {"flv", "FLV"};
    return {"avi", "AVI"};
}

namespace {

// The picture: the output's container, frame size, rate and shape, and the
// video encoder with its settings.
void PlanPicture(const EncoderOptions& options, const InputFacts& first, FfmpegPlan* plan) {
    const bool copyVideo = options.videoMode == VideoMode::Copy;
    plan->videoEncoder =
        copyVideo ? "copy" : VideoEncoderName(options.videoCodec.value_or("mpeg4"));
    plan->container = ContainerFor(options.output, plan->videoEncoder);
    plan->width = options.width.value_or(first.width);
    plan->height = options.height.value_or(first.height);
    plan->frameRate = options.frameRate.value_or(first.frameRate);
    if (plan->frameRate.num <= 0)
        plan->frameRate = Rate{25, 1};
    // Shown as aspect= says, else with square pixels (autoaspect too: every
    // piece is fitted into the frame keeping its shape, so the frame's is right).
    plan->frameAspect = options.aspect ? AspectValue(*options.aspect) : 0;
    if (!(plan->frameAspect > 0))
        plan->frameAspect = double(plan->width) / double(std::max(1, plan->height));

    std::vector<std::string>& args = plan->videoArgs;
    if (copyVideo) {
        args = {"-c:v", "copy"};
        return;
    }
    args = {"-c:v", plan->videoEncoder};
    const bool mpegFamily = IsMpegVideoFamily(plan->videoEncoder);
    if (!options.lavcOptsGiven) {
        // An intermediate: encoded once more by the join, so a fixed low
        // quantiser keeps it close to the source while staying cheap to make.
        // "fast" trades a few bits for speed, which an intermediate can spare.
        // One thread: at this quantiser slice threads cost a quarter more
        // work than they save, which shows as soon as the cores are busy.
        args.insert(args.end(), {"-q:v", "4", "-g", "300", "-flags2", "+fast", "-threads", "1"});
    } else {
        if (options.videoQuantiser) {
            args.insert(args.end(), {"-q:v", std::to_string(*options.videoQuantiser)});
        } else {
            const long bitrate = options.videoBitrate.value_or(800000);
            plan->videoKbps = bitrate / 1000;
            args.insert(args.end(), {"-b:v", std::to_string(bitrate)});
        }
        if (mpegFamily && options.macroblockDecision) {
            static const char* const modes[] = {"simple", "bits", "rd"};
            args.insert(args.end(), {"-mbd", modes[*options.macroblockDecision]});
        }
        // MEncoder's key frame interval is 250 frames; libavcodec's own 12
        // wastes the bitrate on key frames. MPEG-1/2 keep short groups for players.
        if (options.keyInterval)
            plan->keyInterval = *options.keyInterval;
        else if (mpegFamily && plan->videoEncoder != "mpeg1video" &&
                 plan->videoEncoder != "mpeg2video")
            plan->keyInterval = 250;
        if (plan->keyInterval > 0)
            args.insert(args.end(), {"-g", std::to_string(plan->keyInterval)});
    }
    if (plan->videoEncoder == "libx264")
        args.insert(args.end(), {"-preset", "veryfast"});
    if (options.aspect)
        args.insert(args.end(), {"-aspect", *options.aspect});
    if (options.lavcOptsGiven)
        plan->pictureMark = PictureMarkOf(*plan);
    // Made piece by piece for its join: each piece must keep to the bit rate.
    if (options.markPicture) {
        const std::vector<std::string> rate = PieceRateArgs(*plan);
        args.insert(args.end(), rate.begin(), rate.end());
    }
}

// An intermediate made for its join carries the mark; any other output
// drops a mark that ffmpeg would take over from the first input, since its
// picture is not the input's.
std::vector<std::string> MarkArgs(const EncoderOptions& options, const InputFacts& first,
                                  const FfmpegPlan& plan) {
    if (options.markPicture && !plan.pictureMark.empty())
        return {"-metadata",
                std::string(kMarkField) + "=" + plan.pictureMark +
                    (options.markSound && !plan.soundMark.empty() ? " " + plan.soundMark
                                                                  : std::string())};
    if (!first.pictureMark.empty())
        return {"-metadata", std::string(kMarkKey) + "="};
    return {};
}

// The sound: its format (the options, else the first input that has sound),
// the audio encoder with its settings, and the samples that encoder puts first.
void PlanSound(const EncoderOptions& options, const std::vector<InputFacts>& inputs,
               FfmpegPlan* plan) {
    const std::string& muxer = plan->container.muxer;
    switch (*options.audioMode) {
    case AudioMode::Copy:
        plan->audioEncoder = "copy";
        break;
    case AudioMode::Pcm:
        plan->audioEncoder = PcmEncoder(muxer);
        break;
    case AudioMode::Mp3Lame:
        plan->audioEncoder = "libmp3lame";
        break;
    case AudioMode::Lavc:
        plan->audioEncoder = AudioEncoder(options.audioCodec.value_or("mp2"), muxer);
        break;
    }

    const InputFacts* firstAudio = nullptr;
    for (const InputFacts& input : inputs)
        if (input.hasAudio && !firstAudio)
            firstAudio = &input;
    plan->sampleRate = SupportedSampleRate(
        plan->audioEncoder, options.sampleRate.value_or(firstAudio && firstAudio->sampleRate > 0
                                                            ? firstAudio->sampleRate
                                                            : 44100));
    plan->channels = options.channels.value_or(
        firstAudio && firstAudio->channels > 0 ? std::min(firstAudio->channels, 8) : 2);
    plan->audioPadding = EncoderPadding(plan->audioEncoder, plan->sampleRate);

    std::vector<std::string>& args = plan->audioArgs;
    args = {"-c:a", plan->audioEncoder};
    if (options.audioMode == AudioMode::Pcm) {
        plan->audioKbps = long(plan->sampleRate) * plan->channels * 16 / 1000;
    } else if (options.audioMode == AudioMode::Mp3Lame) {
        if (!options.lameOptsGiven) {
            plan->audioKbps = 192; // intermediates: transparent constant bitrate
            // LAME's quality 7 is twice as fast as its default and still clean at 192 kbit/s.
            args.insert(args.end(), {"-b:a", "192k", "-compression_level", "7"});
        } else if (options.mp3Mode == Mp3Mode::Vbr) {
            args.insert(args.end(), {"-q:a", std::to_string(options.mp3Quality.value_or(4))});
        } else {
            plan->audioKbps = options.mp3Bitrate.value_or(128);
            args.insert(args.end(), {"-b:a", std::to_string(plan->audioKbps) + "k"});
            if (options.mp3Mode == Mp3Mode::Abr)
                args.insert(args.end(), {"-abr", "1"});
        }
    } else if (options.audioMode == AudioMode::Lavc && plan->audioEncoder.rfind("pcm_", 0) != 0) {
        const long bitrate = options.audioBitrate.value_or(224000);
        plan->audioKbps = bitrate / 1000;
        args.insert(args.end(), {"-b:a", std::to_string(bitrate)});
    }
    if (plan->audioEncoder == "libmp3lame")
        plan->soundMark = SoundMarkOf(*plan);
}

// Copied streams cannot pass through filters, so the inputs are joined by
// the concat demuxer; they must share their stream layout. What is encoded
// is fitted as the first input asks (ffmpeg turns it upright itself here).
std::vector<std::string> ListedInputs(const EncoderOptions& options,
                                      const std::vector<InputFacts>& inputs,
                                      const std::string& concatListPath,
                                      const std::string& currentFolder, FfmpegPlan* plan) {
    for (const InputFacts& input : inputs) {
        plan->concatList += ConcatListEntry(input.path, currentFolder);
        plan->totalSeconds += std::max(0.0, input.formatDuration);
    }
    std::vector<std::string> args{"-f",   "concat", "-safe", "0",     "-i", FileUrl(concatListPath),
                                  "-map", "0:v:0",  "-map",  "0:a:0?"};
    if (options.videoMode != VideoMode::Copy) {
        args.insert(args.end(), {"-vf", FitChain(*plan, inputs.front()) + "setsar=1,fps=" +
                                            RateText(plan->frameRate) + ",format=yuv420p"});
    }
    if (options.audioMode != AudioMode::Copy)
        args.insert(args.end(),
                    {"-af", "aresample=" + std::to_string(plan->sampleRate) +
                                ",aformat=channel_layouts=" + ChannelLayout(plan->channels)});
    return args;
}

// One graph: every input's picture and sound as a piece of whole frames, then
// all pieces one after another.
std::vector<std::string> GraphedInputs(const std::vector<InputFacts>& inputs, FfmpegPlan* plan) {
    std::vector<std::string> args;
    std::string graph;
    std::string pieces;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const InputFacts& input = inputs[i];
        const std::vector<std::string> open = InputArgs(input);
        args.insert(args.end(), open.begin(), open.end());
        const long frames =
            std::max(1L, std::lround(input.pictureSeconds() * plan->frameRate.value()));
        plan->pieceFrames.push_back(frames);
        plan->totalSeconds += double(frames) / plan->frameRate.value();
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string n = std::to_string(i);
        graph += VideoChain(*plan, inputs[i], int(i), 0, plan->pieceFrames[i]) + "[v" + n + "];";
        graph += SoundChain(*plan, inputs[i], int(i), plan->pieceFrames[i]) + "[a" + n + "];";
        pieces += "[v" + n + "][a" + n + "]";
    }
    const std::string tail = SoundTail(*plan);
    graph += pieces + "concat=n=" + std::to_string(inputs.size()) + ":v=1:a=1[vout]" +
             (tail.empty() ? "[aout]" : "[joined];[joined]" + tail.substr(1) + "[aout]");
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[vout]", "-map", "[aout]"});
    return args;
}

} // namespace

bool CopiesAStream(const EncoderOptions& options) {
    return options.videoMode == VideoMode::Copy || options.audioMode == AudioMode::Copy;
}

FfmpegPlan BuildFfmpegPlan(const EncoderOptions& options, const std::vector<InputFacts>& inputs,
                           const std::string& concatListPath, const std::string& currentFolder) {
    FfmpegPlan plan;
    PlanPicture(options, inputs.front(), &plan);
    PlanSound(options, inputs, &plan);
    const std::vector<std::string> inputArgs =
        CopiesAStream(options) ? ListedInputs(options, inputs, concatListPath, currentFolder, &plan)
                               : GraphedInputs(inputs, &plan);

    plan.args = QuietRun(true);
    plan.args.insert(plan.args.end(), inputArgs.begin(), inputArgs.end());
    plan.args.insert(plan.args.end(), plan.videoArgs.begin(), plan.videoArgs.end());
    plan.args.insert(plan.args.end(), plan.audioArgs.begin(), plan.audioArgs.end());
    plan.markArgs = MarkArgs(options, inputs.front(), plan);
    plan.args.insert(plan.args.end(), plan.markArgs.begin(), plan.markArgs.end());
    const std::vector<std::string> out = OutputArgs(plan.container.muxer, options.output);
    plan.args.insert(plan.args.end(), out.begin(), out.end());
    return plan;
}

} // namespace encoder
