#pragma once

#include "core/base/prompter.h"

#include <QList>
#include <QString>

#include <functional>

// The message boxes of a job without a window. Nothing is shown while the job
// runs: every message is kept, and the box counts as closed at once, so the
// continuation runs before the call returns. The front end prints the messages
// when it knows how the job ended: on standard error after a refusal, a
// failure or a cancellation, on standard output after a success.
//
// Questions are never put to the user: `answerQuestion` decides each one as
// the command line says, and without it the answer is No, which lets the
// program go on without the asked-for step.
class CliPrompter final : public Prompter {
public:
    enum class Kind { Information, Question, Error, Plain };
    struct Message {
        Kind kind;
        QString caption;
        QString text;
    };

    std::function<bool(const QString& caption, const QString& text)> answerQuestion;

    void information(const QString& caption, const QString& text, Closed closed = {}) override;
    void question(const QString& caption, const QString& text, Answered answered) override;
    void error(const QString& caption, const QString& text, Closed closed = {}) override;
    void plain(const QString& caption, const QString& text, Closed closed = {}) override;

    const QList<Message>& messages() const { return m_messages; }
    // How many error boxes were shown so far (failures, unreadable inputs).
    int errorCount() const;

    // A box's text as one line for a terminal: its lines joined with "; ".
    static QString OneLine(const QString& text);

private:
    void record(Kind kind, const QString& caption, const QString& text, const Closed& closed);

    QList<Message> m_messages;
};
