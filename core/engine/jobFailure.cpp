/*
 * Turns the end of a failed encoder run, or a joined output that came out short, into sentences
 * for a failure box. RunFailureReason picks the encoder's own reason or a fallback, and
 * FailureText shapes any reason into a sentence placed above the file sentence. CheckJoinedLength
 * and JoinedLengthReason decide whether a joined file is whole and put the shortfall into words.
 */
#include "core/engine/jobFailure.h"

namespace {

// The allowance is per counted entry: three entries of known length may lose up to 1.5 s together.
constexpr double AllowedLossPerEntry = 0.5; // seconds

QString seconds(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" s");
}

} // namespace

QString RunFailureReason(const RunEnd& end) {
    if (end.crashed)
        return QStringLiteral("the encoder stopped unexpectedly (it crashed or was killed)");
    const QString prefix = QLatin1String(EncoderReasonPrefix);
    // The length test stops a line that holds only the prefix from giving an empty reason; such a
    // line falls through to the exit-code sentence.
    if (end.lastErrorLine.startsWith(prefix) && end.lastErrorLine.size() > prefix.size())
        return end.lastErrorLine.mid(prefix.size()).trimmed();
    return QStringLiteral("the encoder gave up with exit code %1 without saying why")
        .arg(end.exitCode);
}

QString FailureText(const QString& reason, const QString& fileSentence) {
    QString sentence = reason.trimmed();
    if (!sentence.isEmpty() && sentence.at(0).isLower())
        sentence[0] = sentence.at(0).toUpper();
    // A reason that already ends in '.', '!' or '?' keeps its mark; an empty reason gets none, so
    // the text then starts with the blank line.
    if (!sentence.isEmpty() && !sentence.endsWith(QLatin1Char('.')) &&
        !sentence.endsWith(QLatin1Char('!')) && !sentence.endsWith(QLatin1Char('?')))
        sentence += QLatin1Char('.');
    return sentence + QStringLiteral("\n\n") + fileSentence;
}

JoinedLength CheckJoinedLength(double outputSeconds, const QList<double>& entrySeconds) {
    JoinedLength check;
    check.outputSeconds = outputSeconds;
    for (const double length : entrySeconds) {
        if (length < 0)
            continue;
        check.expectedSeconds += length;
        ++check.countedEntries;
    }
    if (check.countedEntries == 0)
        return check; // nothing to measure against
    // Example: entries of 10, 20 and -1 s count two and expect 30 s. An output of 29.2 s loses 0.8
    // ≤ 1.0 and is whole, 28.9 s loses 1.1 and is not, and a longer output always passes.
    check.whole = outputSeconds >= 0 && check.expectedSeconds - outputSeconds <=
                                            AllowedLossPerEntry * check.countedEntries;
    return check;
}

QString JoinedLengthReason(const JoinedLength& check) {
    if (check.outputSeconds < 0)
        return QStringLiteral("the joined file's play time cannot be read, so it may not hold "
                              "all of the %1 of the inputs")
            .arg(seconds(check.expectedSeconds));
    return QStringLiteral("the joined file plays %1, but the inputs last %2 together: %3 are "
                          "missing")
        .arg(seconds(check.outputSeconds), seconds(check.expectedSeconds),
             seconds(check.expectedSeconds - check.outputSeconds));
}
