#pragma once

#include "core/engine/jobRequest.h"

#include <QObject>
#include <QString>

#include <cstdio>

class JoinJob;

// Shows a running job on standard output. On a terminal: one line per input
// as its conversion starts, one for the join, and below them a status line
// redrawn in place with the bars of the current run and the whole job and the
// elapsed and remaining time. Elsewhere (a pipe, a file) plain lines only: the
// same lines per input and for the join, and one line at every tenth of the
// whole job.
class ProgressPrinter final : public QObject {
    Q_OBJECT
public:
    ProgressPrinter(JoinJob& job, QList<JobEntry> entries, bool terminal, std::FILE* out,
                    QObject* parent = nullptr);

    // A line of its own, above the status line.
    void printLine(const QString& text);
    // Leaves the status line as it stands, so that what follows starts on a new line.
    void finish();

    // The status line for a terminal `columns` wide (exposed for tests).
    QString statusLine(int columns) const;

private:
    void runStarted();
    void progressChanged();
    void write(const QString& text);
    void eraseStatusLine();

    JoinJob& m_job;
    QList<JobEntry> m_entries;
    bool m_terminal;
    std::FILE* m_out;
    int m_runs = 0;
    QString m_shownStatus; // the status line on the screen; empty when none is
    int m_printedTenths = 0;
};
