#pragma once

#include "core/base/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Answers message boxes in tests and records what was shown.
class FakePrompter final : public Prompter {
public:
    enum class Kind { Information, Question, Error, Plain, ErrorWithQuestion };
    struct Message {
        Kind kind;
        QString caption;
        QString text;
        QString question; // the question under an error's text
    };

    QList<Message> messages;
    QList<bool> answers;       // answers to questions, taken from the front
    bool defaultAnswer = true; // when no answer is queued
    // With holdQuestions, questions stay open: the test answers them later by
    // calling the held continuations.
    bool holdQuestions = false;
    QList<Answered> heldAnswers;
    // Called after each message is recorded, e.g. to look at the windows while a box "is open".
    std::function<void(const Message&)> onMessage;

    // Boxes are closed at once: each continuation runs before the call returns.
    void information(const QString& caption, const QString& text, Closed closed = {}) override {
        record(Kind::Information, caption, text);
        if (closed)
            closed();
    }
    void question(const QString& caption, const QString& text, Answered answered) override {
        record(Kind::Question, caption, text);
        answer(std::move(answered));
    }
    void errorWithQuestion(const QString& caption, const QString& text, const QString& question,
                           Answered answered) override {
        record(Kind::ErrorWithQuestion, caption, text, question);
        answer(std::move(answered));
    }
    void error(const QString& caption, const QString& text, Closed closed = {}) override {
        record(Kind::Error, caption, text);
        if (closed)
            closed();
    }
    void plain(const QString& caption, const QString& text, Closed closed = {}) override {
        record(Kind::Plain, caption, text);
        if (closed)
            closed();
    }

    QStringList texts() const {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }
    QStringList captions() const {
        QStringList all;
        for (const Message& m : messages)
            all << m.caption;
        return all;
    }

private:
    void answer(Answered answered) {
        if (holdQuestions) {
            // Left open, as a real box is, until the test answers it.
            heldAnswers.append(std::move(answered));
            return;
        }
        const bool yes = answers.isEmpty() ? defaultAnswer : answers.takeFirst();
        if (answered)
            answered(yes);
    }
    void record(Kind kind, const QString& caption, const QString& text,
                const QString& question = {}) {
        messages.append({kind, caption, text, question});
        if (onMessage)
            onMessage(messages.last());
    }
};
