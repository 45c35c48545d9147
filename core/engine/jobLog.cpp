/*
 * Keeps one log file per job, named after its start time and process id, and trims the folder to
 * KeptLogs files. open picks a free name, opens the file new and unbuffered, prunes old logs and
 * writes the heading; runStarted, output, runEnded and note then append to it. A failed write
 * closes the file, and every later write is then dropped.
 */
#include "core/engine/jobLog.h"

#include "core/base/programInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace {

// "job-20261212-210833-123-4711.log", with "-2", "-3", ... when taken.
const QRegularExpression& LogName() {
    // Pruning uses the same pattern, so only files with this naming are ever deleted, never some
    // other "job-*.log".
    static const QRegularExpression pattern(
        QStringLiteral("^job-\\d{8}-\\d{6}-\\d{3}-\\d+(-\\d+)?\\.log$"));
    return pattern;
}

} // namespace

QString JobLog::DefaultFolder() {
    return UserCacheFolder() + QStringLiteral("logs/");
}

QStringList JobLog::LogFilesIn(const QString& folder) {
    QStringList logs;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("job-*.log")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (LogName().match(name).hasMatch())
            logs << name;
    return logs;
}

bool JobLog::open(const QString& folder, const QString& heading) {
    close();
    m_lineOpen = false;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString stem = QDir(folder).filePath(
        QStringLiteral("job-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
        QLatin1Char('-') + QString::number(qint64(::getpid())));
    // Only the first name that does not exist is opened; if that open fails, no further suffix is
    // tried, and the log stays closed.
    for (int n = 1; n < 100; ++n) {
        const QString name =
            stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".log");
        if (QFileInfo::exists(name))
            continue; // two jobs of this program started in the same millisecond
        m_file.setFileName(name);
        m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
        break;
    }
    if (!isOpen())
        return false;
    // Sorted by name, so takeFirst drops the oldest. The new log is already in the list, so with
    // KeptLogs 20 the folder keeps it and the 19 newest older ones.
    QStringList logs = LogFilesIn(folder);
    while (logs.size() > KeptLogs)
        QFile::remove(QDir(folder).filePath(logs.takeFirst()));
    note(heading);
    return true;
}

void JobLog::write(const QByteArray& bytes) {
    if (isOpen() && m_file.write(bytes) != bytes.size())
        close(); // a full or vanished disk: the job goes on without its log
}

void JobLog::runStarted(const QString& program, const QString& commandText) {
    note(QStringLiteral("\n$ ") + program + commandText);
}

void JobLog::output(const QByteArray& chunk) {
    if (chunk.isEmpty())
        return;
    write(chunk);
    // Remembers output that stopped mid-line, such as a status line ending in '\r', so the next
    // note starts on a line of its own.
    m_lineOpen = !chunk.endsWith('\n');
}

void JobLog::runEnded(const QString& how) {
    note(QStringLiteral("[") + how + QLatin1Char(']'));
}

void JobLog::note(const QString& line) {
    // A status line ends in "\r"; what follows it starts a line of its own.
    write((m_lineOpen ? QByteArray("\n") : QByteArray()) + line.toUtf8() + '\n');
    m_lineOpen = false;
}
