#pragma once

#include "encoder/childProcess.h"
#include "encoder/ffmpegCommand.h"

#include <string>
#include <vector>

namespace encoder {

// What counts as a failed ffmpeg run, and the one line that says why.

// Whether ffmpeg's error text shows a failed write (a full disk) even when
// its exit status does not.
bool ShowsWriteFailure(const std::string& errorText);

// A run failed when ffmpeg says so by its exit status or by a failed write
// (a full disk, which it may still answer with 0).
bool RunFailed(const ChildResult& result);

// Whether runs that all succeeded still left no output: none at `output`, or
// an empty file there.
bool WroteNothing(const std::string& output);

// The failed run of a set of runs started together: a run's own failure
// rather than the kill that ended the others; null when all succeeded.
const ChildResult* FailedRun(const std::vector<ChildResult>& results);

// Turns what ffmpeg wrote to standard error on a failed run into one line for
// the user: a codec the container cannot hold is named with the container.
std::string ExplainFfmpegFailure(const std::string& errorText, const FfmpegPlan& plan);

// The line for a failed run: ffmpeg missing, else ExplainFfmpegFailure.
std::string FailureReason(const ChildResult& result, const FfmpegPlan& plan);

} // namespace encoder
