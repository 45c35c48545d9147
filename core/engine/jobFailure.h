#pragma once

#include "core/engine/encoderRun.h"

#include <QList>
#include <QString>

// The words a failed job shows: what went wrong first, as a sentence a user
// can act on, and the file second. The encoder's raw lines go to the job log.

// The prefix of the one line in which the encoder says why it gave up.
inline constexpr char EncoderReasonPrefix[] = "corvane-encoder: ";

// Why a run that did not complete failed: the encoder's own reason without
// its prefix, or a plain sentence for a crash or an exit without a reason.
QString RunFailureReason(const RunEnd& end);

// The text of a failure box: the reason as a sentence (first letter raised,
// a full stop added), an empty line, then the sentence that names the file.
QString FailureText(const QString& reason, const QString& fileSentence);

// Whether a joined output is as long as its entries together. Entries whose
// length is unknown (below 0) are left out; each counted entry may lose half a
// second (a frame or a sound packet at every seam). An output whose play time
// cannot be read (below 0) fails, since nothing shows that it is whole.
struct JoinedLength {
    bool whole = true;
    double outputSeconds = -1;
    double expectedSeconds = 0;
    int countedEntries = 0;
};
JoinedLength CheckJoinedLength(double outputSeconds, const QList<double>& entrySeconds);
// The reason for a joined output that is not whole, with the figures.
QString JoinedLengthReason(const JoinedLength& check);
