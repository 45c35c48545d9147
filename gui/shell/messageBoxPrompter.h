#pragma once

#include "core/base/prompter.h"

#include <QPointer>
#include <QWidget>

// Shows each message as a QMessageBox owned by the given window, opened with
// open(): modal to its window, but without a nested event loop, so the job
// and the timers go on while a box is up. The continuation runs when the box
// is closed, whichever way it was closed.
class MessageBoxPrompter final : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* owner) : m_owner(owner) {}

    void information(const QString& caption, const QString& text, Closed closed = {}) override;
    void question(const QString& caption, const QString& text, Answered answered) override;
    void error(const QString& caption, const QString& text, Closed closed = {}) override;
    void plain(const QString& caption, const QString& text, Closed closed = {}) override;
    void errorWithQuestion(const QString& caption, const QString& text, const QString& question,
                           Answered answered) override;

private:
    QPointer<QWidget> m_owner;
};
