/*
 * Keeps each message box as a record in call order and closes or answers it at once, so the
 * caller's continuation runs inside the call. errorCount and OneLine serve the front end when it
 * prints the records after the job.
 */
#include "cli/cliPrompter.h"

#include <QRegularExpression>

void CliPrompter::record(Kind kind, const QString& caption, const QString& text,
                         const Closed& closed) {
    m_messages.append({kind, caption, text});
    if (closed)
        closed();
}

void CliPrompter::information(const QString& caption, const QString& text, Closed closed) {
    record(Kind::Information, caption, text, closed);
}

void CliPrompter::question(const QString& caption, const QString& text, Answered answered) {
    m_messages.append({Kind::Question, caption, text});
    // The question is recorded before it is answered, so the list keeps call order even if the
    // continuation shows further boxes.
    const bool yes = answerQuestion ? answerQuestion(caption, text) : false;
    if (answered)
        answered(yes);
}

void CliPrompter::error(const QString& caption, const QString& text, Closed closed) {
    record(Kind::Error, caption, text, closed);
}

void CliPrompter::plain(const QString& caption, const QString& text, Closed closed) {
    record(Kind::Plain, caption, text, closed);
}

int CliPrompter::errorCount() const {
    int count = 0;
    for (const Message& message : m_messages)
        count += message.kind == Kind::Error ? 1 : 0;
    return count;
}

QString CliPrompter::OneLine(const QString& text) {
    // Splitting on runs of CR and LF covers both line-end styles; blank lines are dropped, so
    // "a\r\n\r\nb" gives "a; b".
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    QStringList lines;
    for (const QString& line : text.split(lineEnds))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines.join(QStringLiteral("; "));
}
