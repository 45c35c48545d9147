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

// Follows one ffmpeg run's standard error for reports of damaged input; the
// text arrives in chunks cut anywhere. `inputs` are the run's inputs in
// ffmpeg's numbering (see RunInputs); with `nameFiles` the reason names the
// damaged one where ffmpeg's report tells which it is.
class DamageWatch final {
public:
    DamageWatch(std::vector<std::string> inputs, bool nameFiles)
        : m_inputs(std::move(inputs)), m_nameFiles(nameFiles) {}
    void feed(const std::string& chunk);
    // Takes a last line that did not end in a newline.
    void finish();
    // The reason for the user, once damage was reported.
    std::optional<std::string> reason() const;

private:
    void takeLine(const std::string& line);

    std::vector<std::string> m_inputs;
    bool m_nameFiles = false;
    std::string m_pending;
    bool m_damaged = false;
    bool m_cutOff = false;   // the demuxer found data missing
    int m_damagedInput = -1; // ffmpeg's number of the damaged input, once a line gave it
};

// The files an ffmpeg run reads, in ffmpeg's numbering, from its arguments
// ("-i file:PATH"); a list of files read by the concat demuxer gives an
// empty name.
std::vector<std::string> RunInputs(const std::vector<std::string>& args);

} // namespace encoder
