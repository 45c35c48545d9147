#pragma once

#include "encoder/probe.h"

#include <optional>
#include <string>
#include <vector>

namespace encoder {

// Whether an input can be read whole. A cut-off or damaged file is otherwise
// converted silently shortened: ffmpeg reads what it can, says so on standard
// error and still exits 0. Three kinds of evidence count, none of which needs
// an extra pass over the file:
// - the probe (which reads every packet) finds less picture than the container
//   declares;
// - an MPEG program stream, which declares no length, ends inside a packet;
// - ffmpeg's demuxer or decoder reports damage while the encoding runs.

// The picture the probe could read against what the container declares, in
// seconds; either is -1 when the file does not tell.
struct ReadLength {
    double read = -1;
    double declared = -1;
};
ReadLength MeasureReadLength(const InputFacts& input);

// Whether the shortfall is more than rounding: containers round their
// durations and a last frame's length varies, so only a gap beyond half a
// second or 2 % of the length, whichever is larger, counts.
bool FallsShort(const ReadLength& length);

// Whether counting the picture's packets falls short of the declared length
// by more than rounding, so the packets' own times must be asked how long
// the picture lasts: a picture that skips frames (dropped frames in AVI,
// Matroska, FLV or ASF) stores no packet for them. The count is cheap and
// right for a constant frame rate, which is never asked.
bool CountFallsShort(const ReadLength& length, const Rate& frameRate);

// Whether an MPEG program stream ends inside a pack or packet, as a file cut
// off while it was written or copied does. `tail` is the file's last bytes.
// A tail whose structure cannot be followed (padding, foreign data) is not
// called cut off. Pure, so it is tested on made-up bytes.
bool ProgramStreamEndsInsideAPacket(const std::string& tail);

// Throws Failure with a reason a user understands when the probe or the
// file's end already shows that an input cannot be read whole. `nameFiles`:
// the job has several inputs, so the reason names the file.
void RefuseUnreadableInputs(const std::vector<InputFacts>& inputs, bool nameFiles);

// The reason to give when ffprobe cannot read a file at all, from its error
// text; empty when the text shows no known kind of damage.
std::string ExplainUnreadable(const std::string& probeErrorText);

// Whether ffmpeg's damage reports about an input count. Not for MPEG streams
// without a container of their own (program and transport streams, bare
// video): they are split at any byte (a DVD's VOB files, recordings cut by
// size), so a whole file starts and ends with pieces of frames, which ffmpeg
// reports just as it reports damage, without saying where. For them the
// end-of-file check above stands instead.
bool DamageReportsCount(const InputFacts& input);

// Follows one ffmpeg run's standard error for reports of damaged input; the
// text arrives in chunks cut anywhere. `inputs` are the run's inputs in
// ffmpeg's numbering (see RunInputs) and whether reports about each count;
// a report that does not say which input it is about counts when reports
// about every input do. With `nameFiles` the reason names the damaged file
// where ffmpeg's report tells which it is.
class DamageWatch final {
public:
    struct Input {
        std::string path; // empty when not known (a list of files)
        bool reportsCount = true;
    };
    DamageWatch(std::vector<Input> inputs, bool nameFiles)
        : m_inputs(std::move(inputs)), m_nameFiles(nameFiles), m_damaged(m_inputs.size()) {}
    void feed(const std::string& chunk);
    // Takes a last line that did not end in a newline.
    void finish();
    // The reason for the user, once damage that counts was reported.
    std::optional<std::string> reason() const;

private:
    void takeLine(const std::string& line);

    std::vector<Input> m_inputs;
    bool m_nameFiles = false;
    std::string m_pending;
    std::vector<bool> m_damaged;     // by ffmpeg's input number, as reports named them
    bool m_damagedSomewhere = false; // a report that named no input
    bool m_cutOff = false;           // the demuxer found data missing
};

// The watch for one ffmpeg run of a job with `inputs`.
DamageWatch WatchRun(const std::vector<std::string>& runArgs,
                     const std::vector<InputFacts>& inputs);

// The files an ffmpeg run reads, in ffmpeg's numbering, from its arguments
// ("-i file:PATH"); a list of files read by the concat demuxer gives an
// empty name.
std::vector<std::string> RunInputs(const std::vector<std::string>& args);

} // namespace encoder
