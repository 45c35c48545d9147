#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// What the encoder printed in one job, run by run, each after the text of its
// command, in a file of the job's own. A failure box names what went wrong
// in a sentence; the encoder's own lines are here for whoever looks deeper.
//
// Output is appended as it arrives, in small unbuffered writes, so the log is
// complete up to the moment a job is killed. The log is a help, never a
// condition: when its folder or file cannot be written the job goes on
// without one.
class JobLog final {
public:
    static constexpr int KeptLogs = 20;

    // $XDG_CACHE_HOME/Corvane/logs/, or ~/.cache/Corvane/logs/ when the
    // variable is unset or not an absolute path.
    static QString DefaultFolder();
    // The log files in a folder, oldest first (their names begin with the time).
    static QStringList LogFilesIn(const QString& folder);

    // Starts a new log in `folder` (made when missing) and removes the oldest
    // logs beyond KeptLogs. Returns false, and keeps no log, when it cannot.
    bool open(const QString& folder, const QString& heading);
    bool isOpen() const { return m_file.isOpen(); }
    // The log file; empty when none is kept.
    QString path() const { return isOpen() ? m_file.fileName() : QString(); }

    void runStarted(const QString& program, const QString& commandText);
    void output(const QByteArray& chunk);
    void runEnded(const QString& how);
    // A line of the job's own, such as how the job ended.
    void note(const QString& line);
    void close() { m_file.close(); }

private:
    void write(const QByteArray& bytes);

    QFile m_file;
    bool m_lineOpen = false; // the encoder's last output did not end its line
};
