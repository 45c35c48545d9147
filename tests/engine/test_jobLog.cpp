/*
 * Checks the per-job log writer against real files in a scratch application folder. Each run is
 * written as a "$ " line with the program and its argument string, then the encoder's output bytes
 * as they come, then the way the run ended in brackets. The file can be read on disk before it is
 * closed. Opening also prunes older logs to a fixed count, and after an open fails every later
 * call is harmless. The default folder comes from XDG_CACHE_HOME when that is absolute, and from
 * the home cache folder otherwise.
 */
#include "core/engine/jobLog.h"
#include "tests/support/testAppDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Reads a whole file and gives an empty array when it cannot be opened, so a missing log shows up
// as a failed comparison and not as an error.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestJobLog final : public QObject {
    Q_OBJECT

private slots:
    // Each run's command, then what the encoder printed as it came (status
    // lines ending in "\r" included), then how the run ended.
    void writesRunsAsTheyCome() {
        TestAppDir dir;
        // The folder is given with its trailing slash, and the log's path must be a file directly
        // inside it.
        const QString folder = dir.filePath(QStringLiteral("cache/Corvane/logs/"));
        JobLog log;
        QVERIFY(log.open(folder, QStringLiteral("Corvane join")));
        QVERIFY(log.path().startsWith(folder));
        // The argument string carries its own leading space, so the "$ " line is the path followed
        // directly by it.
        log.runStarted(QStringLiteral("/app/asapi.dll"), QStringLiteral(" \"/in/a.mpg\" -o x"));
        log.output("Pos:   0.5s\r");
        // Already on disk while the job runs: nothing waits for the end.
        QVERIFY(contentOf(log.path()).endsWith("Pos:   0.5s\r"));
        log.output("corvane-encoder: only 0.5 s of 2.0 s could be read\n");
        log.runEnded(QStringLiteral("ended with exit code 1"));
        log.runStarted(QStringLiteral("/app/asapi.dll"), QStringLiteral(" \"/in/b.mpg\" -o y"));
        log.output("Pos:   1.0s\r");
        log.runEnded(QStringLiteral("stopped"));
        const QString path = log.path();
        log.close();
        QVERIFY(log.path().isEmpty());
        // The first run's output already ends in "\n", so "[ended with exit code 1]" follows it
        // directly. The second run's output ends in "\r", and a "\n" comes before "[stopped]".
        QCOMPARE(contentOf(path), QByteArray("Corvane join\n"
                                             "\n$ /app/asapi.dll \"/in/a.mpg\" -o x\n"
                                             "Pos:   0.5s\r"
                                             "corvane-encoder: only 0.5 s of 2.0 s could be read\n"
                                             "[ended with exit code 1]\n"
                                             "\n$ /app/asapi.dll \"/in/b.mpg\" -o y\n"
                                             "Pos:   1.0s\r\n"
                                             "[stopped]\n"));
    }

    // Only the newest 20 logs stay; files that are not logs are left alone.
    void keepsTheNewestTwenty() {
        TestAppDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs/"));
        // There are 25 old logs whose names differ only in one two-digit field, 00 to 24, so name
        // order is also age order.
        for (int i = 0; i < 25; ++i)
            dir.writeFile(QStringLiteral("logs/job-20250101-0000%1-000-99.log")
                              .arg(i, 2, 10, QLatin1Char('0')),
                          "old");
        dir.writeFile(QStringLiteral("logs/notes.txt"), "mine");
        dir.writeFile(QStringLiteral("logs/job-mine.log"), "mine too");
        JobLog log;
        QVERIFY(log.open(folder, QStringLiteral("new")));
        const QStringList logs = JobLog::LogFilesIn(folder);
        QCOMPARE(logs.size(), JobLog::KeptLogs);
        // Twenty are kept: the new log plus the nineteen newest old ones, 06 to 24. Logs 00 to 05
        // are deleted.
        QCOMPARE(logs.first(), QStringLiteral("job-20250101-000006-000-99.log"));
        QCOMPARE(folder + logs.last(), log.path());
        QVERIFY(QFile::exists(folder + QStringLiteral("notes.txt")));
        QVERIFY(QFile::exists(folder + QStringLiteral("job-mine.log")));

        // Two jobs of one program in the same millisecond each get a file.
        JobLog second;
        QVERIFY(second.open(folder, QStringLiteral("second")));
        QVERIFY(second.path() != log.path());
    }

    // A cache that cannot be written: no log, and nothing else goes wrong.
    void noLogWhenTheFolderCannotBeMade() {
        TestAppDir dir;
        // A plain file named cache makes every folder below it impossible to create.
        const QString blocker = dir.writeFile(QStringLiteral("cache"), "a file, not a folder");
        JobLog log;
        QVERIFY(!log.open(blocker + QStringLiteral("/Corvane/logs/"), QStringLiteral("x")));
        QVERIFY(!log.isOpen());
        QVERIFY(log.path().isEmpty());
        // With no file open these calls must return quietly; the test passes if nothing fails.
        log.runStarted(QStringLiteral("/app/asapi.dll"), QStringLiteral(" x"));
        log.output("Pos: 1.0s\r");
        log.runEnded(QStringLiteral("ended with exit code 0"));
    }

    void defaultFolder_data() {
        QTest::addColumn<QByteArray>("cacheHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("XDG_CACHE_HOME")
            << QByteArray("/var/cache/me/") << "/var/cache/me/Corvane/logs/";
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.cache/Corvane/logs/";
        QTest::newRow("relative: ignored")
            << QByteArray("cache") << QDir::homePath() + "/.cache/Corvane/logs/";
    }

    void defaultFolder() {
        QFETCH(QByteArray, cacheHome);
        QFETCH(QString, folder);
        // The variable is put back before QCOMPARE, which returns on failure and would otherwise
        // leave the changed value for the next rows and tests.
        const QByteArray saved = qgetenv("XDG_CACHE_HOME");
        if (cacheHome.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cacheHome);
        const QString got = JobLog::DefaultFolder();
        qputenv("XDG_CACHE_HOME", saved);
        QCOMPARE(got, folder);
    }
};

QTEST_GUILESS_MAIN(TestJobLog)
#include "test_jobLog.moc"
