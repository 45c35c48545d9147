/*
 * Decides whether an ffmpeg run failed and turns its standard error into one line a user can read.
 * A run fails on a nonzero exit code or on error text showing that the output could not be
 * written, so an exit of 0 is not enough. ExplainFfmpegFailure first looks for a muxer refusing a
 * codec and names the refused stream. Otherwise it gives the first cleaned line that is not known
 * noise.
 */
#include "encoder/runFailure.h"

#include <sys/stat.h>

namespace encoder {

namespace {

// Splits at CR or LF alone, so "\r\n" leaves an empty piece between them, which the blank check
// below drops.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // "[mp4 @ 0x55d0c0a1b2c0] message": the tag says nothing to a user.
        if (line.rfind('[', 0) == 0) {
            const auto close = line.find("] ");
            // The " @ " must come before "] ", so a message that merely starts with a bracket
            // keeps its text.
            if (close != std::string::npos && line.find(" @ ") < close)
                line.erase(0, close + 2);
        }
        // Trims spaces and tabs at both ends, plus trailing commas; e.g. "  Conversion failed!,"
        // becomes "Conversion failed!".
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos)
            lines.push_back(line.substr(first, line.find_last_not_of(" \t,") - first + 1));
        start = end + 1;
    }
    return lines;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Complaints that ffmpeg prints while still writing good output.
bool IsNoise(const std::string& line) {
    return Contains(line, "buffer underflow") || Contains(line, "packet too large") ||
           Contains(line, "non monotonically increasing dts") || Contains(line, "Past duration") ||
           Contains(line, "Queue input is backward");
}

} // namespace

bool RunFailed(const ChildResult& result) {
    return result.exitCode != 0 || ShowsWriteFailure(result.errorText);
}

bool WroteNothing(const std::string& output) {
    // True when the output cannot be stat'ed or is a regular file of 0 bytes; an existing
    // non-regular path counts as written.
    struct stat written {};
    return stat(output.c_str(), &written) != 0 ||
           (S_ISREG(written.st_mode) && written.st_size == 0);
}

const ChildResult* FailedRun(const std::vector<ChildResult>& results) {
    const ChildResult* failed = nullptr;
    // A positive exit code wins over an earlier run that failed only by its error text or a
    // negative code. Otherwise the first failed run is returned, or null.
    for (const ChildResult& result : results) {
        if (result.exitCode > 0)
            return &result;
        if (!failed && RunFailed(result))
            failed = &result;
    }
    return failed;
}

std::string FailureReason(const ChildResult& result, const FfmpegPlan& plan) {
    // Exit code 127 together with "cannot start" is taken to mean ffmpeg never ran.
    if (result.exitCode == 127 && result.errorText.find("cannot start") != std::string::npos)
        return "Cannot start ffmpeg; is it installed?";
    return ExplainFfmpegFailure(result.errorText, plan);
}

bool ShowsWriteFailure(const std::string& errorText) {
    return Contains(errorText, "No space left on device") ||
           Contains(errorText, "Error writing trailer") ||
           Contains(errorText, "Error submitting a packet to the muxer") ||
           Contains(errorText, "av_interleaved_write_frame()");
}

std::string ExplainFfmpegFailure(const std::string& errorText, const FfmpegPlan& plan) {
    const std::vector<std::string> lines = Lines(errorText);
    // All lines are searched for a codec refusal before any line is used as a plain message, so a
    // refusal printed after other text still wins.
    for (const std::string& line : lines) {
        const bool notHeld = Contains(line, "not currently supported in container") ||
                             Contains(line, "Could not find tag for codec") ||
                             Contains(line, "is not supported in the official") ||
                             Contains(line, "Unsupported audio codec") ||
                             Contains(line, "Unsupported video codec") ||
                             Contains(line, "Unsupported codec");
        if (!notHeld)
            continue;
        // Name the stream the muxer refused: by its encoder's name where the
        // line gives it, else by its place (the picture is mapped first).
        bool isVideo = false;
        // A "copy" stream has no encoder name to match, so its line is matched by the other
        // stream's name or by its place.
        if (plan.videoEncoder != "copy" && Contains(line, plan.videoEncoder.c_str()))
            isVideo = true;
        else if (plan.audioEncoder != "copy" && Contains(line, plan.audioEncoder.c_str()))
            isVideo = false;
        else
            isVideo = Contains(line, "stream #0") || Contains(line, "video");
        return std::string("The ") + (isVideo ? "video codec " : "audio codec ") +
               (isVideo ? plan.videoEncoder : plan.audioEncoder) + " cannot be stored in the " +
               plan.container.label + " container";
    }
    // E.g. "[mp4 @ 0x1] Conversion failed!" gives "ffmpeg failed: Conversion failed!".
    for (const std::string& line : lines)
        if (!IsNoise(line))
            return "ffmpeg failed: " + line;
    return "ffmpeg failed without a message";
}

} // namespace encoder
