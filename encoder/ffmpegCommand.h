#pragma once

#include "encoder/options.h"
#include "encoder/probe.h"

#include <string>
#include <vector>

namespace encoder {

// Where the output goes, chosen by the output file's extension.
struct Container {
    std::string muxer; // ffmpeg's format name
    std::string label; // for messages: "AVI", "MP4", ...
};
Container ContainerFor(const std::string& outputPath, const std::string& videoEncoder);

// One ffmpeg run that does the whole job, and what the status lines need.
struct FfmpegPlan {
    std::vector<std::string> args; // ffmpeg's arguments, without the program name
    double totalSeconds = 0;       // the output's expected length
    Container container;
    std::string videoEncoder; // ffmpeg encoder names, or "copy"
    std::string audioEncoder;
    long videoKbps = 0;   // for the status line; 0 when not fixed
    long keyInterval = 0; // most frames from one key frame to the next; 0: the encoder's own
    long audioKbps = 0;
    int width = 0;
    int height = 0;
    Rate frameRate;
    double frameAspect = 0; // how wide the output frame is shown, width over height
    int sampleRate = 0;
    int channels = 0;
    long audioPadding = 0;  // samples the audio encoder puts before the sound
    std::string concatList; // the concat demuxer's file list, for copied streams
    // What the picture was encoded with, as a short fingerprint, for an
    // encoded picture with settings of its own (-lavcopts); empty otherwise.
    // Equal marks mean equal encoder settings, frame size and rate.
    std::string pictureMark;
    // What the sound is encoded with ("sound " and a fingerprint of the MP3
    // encoder's settings, sample rate and channels), for MP3; empty otherwise.
    // A join copies sound marked with its own (see soundCopy.h).
    std::string soundMark;
    // Options for the output's metadata: the mark written into an
    // intermediate, or a mark taken over from an input cleared.
    std::vector<std::string> markArgs;

    // A filtered job, piece by piece, so it can also be encoded in parts;
    // empty for a job that copies a stream.
    std::vector<long> pieceFrames;      // each input's picture, in output frames
    std::vector<std::string> videoArgs; // the video encoder and its settings
    std::vector<std::string> audioArgs; // the audio encoder and its settings
};

// Builds the ffmpeg run from the parsed options and the facts of every input,
// in three steps: the picture (size, rate, shape, video encoder), the sound
// (format and audio encoder) and the inputs with the graph that joins them.
// `concatListPath` is where the caller will write plan.concatList when a
// stream is copied (see CopiesAStream); `currentFolder` completes relative
// input paths in that list. Pure: tested without running anything.
FfmpegPlan BuildFfmpegPlan(const EncoderOptions& options, const std::vector<InputFacts>& inputs,
                           const std::string& concatListPath = {},
                           const std::string& currentFolder = {});

// The frames of a filtered job's whole picture: all its pieces together.
long TotalFrames(const FfmpegPlan& plan);

// Whether a job copies a stream, and so joins its inputs through a file list.
bool CopiesAStream(const EncoderOptions& options);

// Whether an ffmpeg encoder is one of libavcodec's MPEG video family, which
// shares its options and writes no reordered (B) frames unless asked to.
bool IsMpegVideoFamily(const std::string& encoder);

// A picture encoded in pieces of a few seconds overshoots its bit rate:
// each piece's rate control starts from a guess and has no time to make up
// for it (a third more on two-second pieces). A tolerance of a quarter
// second's bits keeps each piece within a few percent. Empty for a picture
// without a bit rate.
std::vector<std::string> PieceRateArgs(const FfmpegPlan& plan);

// ffmpeg's encoder for MEncoder's video codec name: mostly the same, a few
// differ ("x264" is "libx264").
std::string VideoEncoderName(const std::string& name);

// The metadata that holds a picture's mark: AVI's INFO field ISBJ, which
// ffmpeg reads back as "subject" (and writes only under its own name).
inline constexpr const char* kMarkKey = "subject";
inline constexpr const char* kMarkField = "ISBJ";

// ffmpeg reads "name:rest" as a protocol; "file:" keeps every path a file.
std::string FileUrl(const std::string& path);

// ffmpeg's last options: write `path` with `muxer`, replacing it, with room to
// queue packets while a slow stream catches up.
std::vector<std::string> OutputArgs(const std::string& muxer, const std::string& path);

// ffmpeg's first options for a run that only speaks of errors; with progress
// it reports on standard output four times a second.
std::vector<std::string> QuietRun(bool reportProgress);

// One line of the concat demuxer's file list naming `path`, quoted. The
// demuxer reads a relative path from the list's own folder, so one is
// completed with `currentFolder` (when given).
std::string ConcatListEntry(const std::string& path, const std::string& currentFolder = {});

// One line of a directive for the entry before it in such a list, e.g.
// "duration 1.000000".
std::string ConcatDirective(const char* name, double seconds);

} // namespace encoder
