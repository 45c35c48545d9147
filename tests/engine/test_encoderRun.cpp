/*
 * Tests EncoderRun, which runs a program and reports its output as chunks and its end as one
 * RunEnd, together with the pure helpers MapRunEnd and LastErrorLine. Most runs go through
 * runToEnd, which starts a shell script, gathers every chunkRead and waits for the ended signal.
 * processAlive reads a process's state from /proc and is used to check that stopping also ends
 * child processes. RunEnd is registered as a metatype first, because QSignalSpy stores the
 * signal's arguments as QVariants.
 */
#include "core/engine/encoderRun.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

// The process mechanics of an encoder run, driven with the shell as the
// program: output order, the outcome of each kind of end, and that stopping a
// run ends the helpers it started too.
class TestEncoderRun final : public QObject {
    Q_OBJECT

    static bool processAlive(qint64 pid) {
        // A missing stat file means there is no such process, so it counts as not alive.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The state letter comes two bytes after the last ')', since the command name in
        // parentheses may itself contain ')' or spaces: "123 (sh) S 1 ..." gives 'S'.
        const qsizetype close = text.lastIndexOf(')');
        // A line too short to hold a state letter yields 'X' and is treated as dead.
        const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 'X';
        // Zombies ('Z') and dead entries ('X') count as gone; every other state counts as alive.
        return state != 'Z' && state != 'X';
    }

    static QString shell() { return QStringLiteral("/bin/sh"); }

    // Runs a shell script to its end and returns its RunEnd. If the script hangs, it returns a
    // Failed end with exit code -999, so the comparisons that follow fail instead of waiting
    // forever.
    static RunEnd runToEnd(EncoderRun& run, const QString& script, QByteArray* output = nullptr,
                           const QProcessEnvironment& extra = QProcessEnvironment()) {
        QSignalSpy ended(&run, &EncoderRun::ended);
        QByteArray all;
        auto connection =
            QObject::connect(&run, &EncoderRun::chunkRead, [&all](const QByteArray& chunk) {
                // Every chunk must be at most 4095 bytes.
                Q_ASSERT(chunk.size() <= 4095);
                all += chunk;
            });
        run.start(shell(), {QStringLiteral("-c"), script}, extra);
        if (!ended.wait(20000))
            return {RunOutcome::Failed, -999, QStringLiteral("timed out")};
        // The lambda captures the local buffer by reference, and the run outlives this call, so
        // the connection is dropped before returning.
        QObject::disconnect(connection);
        if (output)
            *output = all;
        // The first argument of the first emission of ended.
        return ended.first().first().value<RunEnd>();
    }

private slots:
    // Without this registration, value<RunEnd>() on the spied arguments cannot work.
    void initTestCase() { qRegisterMetaType<RunEnd>(); }

    void mapRunEnd_data() {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("outcome");
        QTest::newRow("clean end") << true << false << false << 0 << int(RunOutcome::Completed);
        QTest::newRow("exit code") << true << false << false << 1 << int(RunOutcome::Failed);
        QTest::newRow("crash") << true << false << true << 0 << int(RunOutcome::Failed);
        // Termination decides the outcome even when the process also crashed: a stopped run is
        // Stopped, not Failed.
        QTest::newRow("stopped") << true << true << true << 0 << int(RunOutcome::Stopped);
        // A run that never started is FailedToStart, whatever exit code is passed.
        QTest::newRow("not started")
            << false << false << false << -1 << int(RunOutcome::FailedToStart);
    }

    void mapRunEnd() {
        QFETCH(bool, started);
        QFETCH(bool, terminated);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(int, outcome);
        QCOMPARE(int(MapRunEnd(started, terminated,
                               crashed ? QProcess::CrashExit : QProcess::NormalExit, exitCode)),
                 outcome);
    }

    void lastErrorLine_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("line");
        // Lines that end in a carriage return are status lines; the last newline-ended line before
        // them is taken.
        QTest::newRow("status lines are passed over")
            << QByteArray("Cannot open file x.avi\nPos:  1.0s\rPos:  2.0s\r")
            << "Cannot open file x.avi";
        QTest::newRow("blank lines are passed over")
            << QByteArray("first\nlast one\n\n\n") << "last one";
        // A tail made only of status lines gives an empty string.
        QTest::newRow("nothing said") << QByteArray("Pos: 1.0s\r") << QString();
    }

    void lastErrorLine() {
        QFETCH(QByteArray, tail);
        QFETCH(QString, line);
        QCOMPARE(LastErrorLine(tail), line);
    }

    // Everything the program writes, on both channels, arrives once and in order.
    void outputArrivesInOrder() {
        EncoderRun run;
        QByteArray output;
        // Writes 2000 lines to each of stdout and stderr, alternating, so the two channels must
        // arrive merged in write order with nothing lost or repeated.
        const RunEnd end = runToEnd(
            run,
            QStringLiteral("i=0; while [ $i -lt 2000 ]; do echo \"line $i\"; echo \"err $i\" >&2;"
                           " i=$((i+1)); done"),
            &output);
        QCOMPARE(int(end.outcome), int(RunOutcome::Completed));
        QByteArray expected;
        for (int i = 0; i < 2000; ++i)
            expected += "line " + QByteArray::number(i) + "\nerr " + QByteArray::number(i) + "\n";
        QCOMPARE(output, expected);
        QVERIFY(!run.isRunning());
        // The process object, and with it the pipe, is released after the run.
        QTRY_COMPARE(run.findChildren<QProcess*>().size(), 0);
    }

    // A conversion run is told the join's options; the rest of the
    // program's environment stays, and a run without them gets none.
    void extraEnvironmentIsAdded_data() {
        QTest::addColumn<QString>("value"); // empty: nothing added
        QTest::newRow("the join's options")
            << " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -vf scale=640:480";
        QTest::newRow("nothing added") << "";
    }

    void extraEnvironmentIsAdded() {
        QFETCH(QString, value);
        QProcessEnvironment extra;
        // The second row inserts nothing, so it checks a run with an empty extra environment.
        if (!value.isEmpty())
            extra.insert(QStringLiteral("CORVANE_JOIN_OPTIONS"), value);
        EncoderRun run;
        QByteArray output;
        // "${VAR-unset}" prints "unset" only when the variable is not set at all, so this row also
        // tells an unset variable from an empty one. PATH and HOME show that the inherited
        // environment is kept.
        const RunEnd end =
            runToEnd(run,
                     QStringLiteral(
                         "printf '%s|%s|%s' \"${CORVANE_JOIN_OPTIONS-unset}\" \"$PATH\" \"$HOME\""),
                     &output, extra);
        QCOMPARE(int(end.outcome), int(RunOutcome::Completed));
        QCOMPARE(QString::fromUtf8(output), (value.isEmpty() ? QStringLiteral("unset") : value) +
                                                QLatin1Char('|') + qEnvironmentVariable("PATH") +
                                                QLatin1Char('|') + qEnvironmentVariable("HOME"));
    }

    void failureCarriesTheLastLine() {
        EncoderRun run;
        // A status line on stdout and an error on stderr: the error becomes lastErrorLine, and
        // exit code 3 is carried through.
        const RunEnd end = runToEnd(
            run, QStringLiteral("echo 'Pos:  1.0s'; echo 'x.avi: Invalid data found' >&2; exit 3"));
        QCOMPARE(int(end.outcome), int(RunOutcome::Failed));
        QCOMPARE(end.exitCode, 3);
        QCOMPARE(end.lastErrorLine, QStringLiteral("x.avi: Invalid data found"));
    }

    void crashIsAFailure() {
        EncoderRun run;
        // The shell kills itself with SIGSEGV, a crash that the run did not cause, so the outcome
        // is Failed, not Stopped.
        const RunEnd end = runToEnd(run, QStringLiteral("kill -SEGV $$"));
        QCOMPARE(int(end.outcome), int(RunOutcome::Failed));
    }

    void missingProgramFailsToStart() {
        EncoderRun run;
        QSignalSpy ended(&run, &EncoderRun::ended);
        // ended is still emitted for a program that cannot be started, so the test waits for it.
        run.start(QStringLiteral("/nonexistent/asapi.dll"), {});
        QVERIFY(ended.wait(5000));
        QCOMPARE(int(ended.first().first().value<RunEnd>().outcome),
                 int(RunOutcome::FailedToStart));
        QVERIFY(!run.isRunning());
    }

    // Stopping ends the whole process group: a helper the program started dies too.
    void terminateEndsTheGroup() {
        EncoderRun run;
        QSignalSpy ended(&run, &EncoderRun::ended);
        QByteArray output;
        connect(&run, &EncoderRun::chunkRead, this,
                [&output](const QByteArray& chunk) { output += chunk; });
        // The shell starts sleep in the background, prints "helper <pid>" and then waits for it,
        // so the helper would outlive a kill of the shell alone.
        run.start(shell(),
                  {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo helper $!; wait")});
        QTRY_VERIFY(output.contains('\n'));
        // "helper " is 7 characters, so mid(7) leaves the pid digits and the newline, which
        // trimmed removes.
        const qint64 helper = output.mid(7).trimmed().toLongLong();
        QVERIFY(helper > 0);
        // Signal 0 only checks that the process exists: the helper must be running before the
        // stop.
        QCOMPARE(::kill(pid_t(helper), 0), 0);
        run.terminate();
        QVERIFY(ended.wait(5000));
        QCOMPARE(int(ended.first().first().value<RunEnd>().outcome), int(RunOutcome::Stopped));
        // The helper is gone: no such process, or only its zombie entry.
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(helper), 5000);
    }

    void terminateWithoutRunIsHarmless() {
        EncoderRun run;
        // Terminating a run that was never started must leave it not running.
        run.terminate();
        QVERIFY(!run.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestEncoderRun)
#include "test_encoderRun.moc"
