/*
 * Table tests for the jobFailure helpers, which give the reason a job failed. CheckJoinedLength
 * compares the joined file's play time with the known entry lengths. JoinedLengthReason turns that
 * check into words. RunFailureReason makes a reason from a failed RunEnd, and FailureText joins a
 * reason and a closing sentence into the text of the box.
 */
#include "core/engine/jobFailure.h"

#include <QTest>

class TestJobFailure final : public QObject {
    Q_OBJECT

private slots:
    void joinedLength_data() {
        QTest::addColumn<double>("output");
        QTest::addColumn<QList<double>>("entries");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("expected");
        // expectedSeconds is the sum of the known entry lengths.
        QTest::newRow("exact") << 3.0 << QList<double>{1, 1, 1} << true << 3.0;
        // Three 1 s entries allow up to 1.5 s lost: 3.0 - 1.5 = 1.5 still counts as whole.
        QTest::newRow("half a second per entry lost")
            << 1.5 << QList<double>{1, 1, 1} << true << 3.0;
        // 3.0 - 1.4 = 1.6 s lost goes beyond that allowance, so the file is not whole.
        QTest::newRow("a little more lost") << 1.4 << QList<double>{1, 1, 1} << false << 3.0;
        // 9.1 + 5.1 = 14.2 s expected; the 2.2 s missing is more than the 1.0 s two entries allow.
        QTest::newRow("cut-off input: 2.2 s of 9.1 s missing")
            << 12.0 << QList<double>{9.1, 5.1} << false << 14.2;
        QTest::newRow("longer is no loss") << 5.0 << QList<double>{1, 1} << true << 2.0;
        // An entry of -1 has an unknown length, so {1, -1, 1} expects only 2.0 s.
        QTest::newRow("unknown lengths left out") << 2.0 << QList<double>{1, -1, 1} << true << 2.0;
        // Only the two known entries earn the allowance: 2.0 - 0.9 = 1.1 s is more than 1.0 s.
        QTest::newRow("unknown lengths earn no allowance")
            << 0.9 << QList<double>{1, -1, 1} << false << 2.0;
        // With no known length, 0.0 s is expected and any output counts as whole.
        QTest::newRow("all unknown: nothing to check")
            << 0.1 << QList<double>{-1, -1} << true << 0.0;
        // An output play time of -1 means it could not be read, and the check fails.
        QTest::newRow("output's play time unreadable")
            << -1.0 << QList<double>{1, 1} << false << 2.0;
    }

    void joinedLength() {
        QFETCH(double, output);
        QFETCH(QList<double>, entries);
        QFETCH(bool, whole);
        QFETCH(double, expected);
        const JoinedLength check = CheckJoinedLength(output, entries);
        QCOMPARE(check.whole, whole);
        QCOMPARE(check.expectedSeconds, expected);
    }

    void lengthReasonGivesTheFigures() {
        // The reason gives each figure with one decimal: 14.2 - 12.0 = 2.2 s missing.
        QCOMPARE(JoinedLengthReason(CheckJoinedLength(12.0, {9.1, 5.1})),
                 QStringLiteral("the joined file plays 12.0 s, but the inputs last 14.2 s "
                                "together: 2.2 s are missing"));
        // An unreadable play time gives a different reason, checked here only by how it begins.
        QVERIFY(JoinedLengthReason(CheckJoinedLength(-1, {1, 1}))
                    .startsWith(QStringLiteral("the joined file's play time cannot be read")));
    }

    void runReason_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QString>("reason");
        // The encoder's own prefix "corvane-encoder: " is removed, and the rest is the reason.
        QTest::newRow("the encoder's reason, without its prefix")
            << 1 << false
            << "corvane-encoder: only 6.9 s of 9.1 s could be read: the file is cut off or damaged"
            << "only 6.9 s of 9.1 s could be read: the file is cut off or damaged";
        // A last line without that prefix is not used; the reason names the exit code instead.
        QTest::newRow("a line of someone else's") << 1 << false << "[mpeg4 @ 0x1] Error at MB"
                                                  << "the encoder gave up with exit code 1 "
                                                     "without saying why";
        QTest::newRow("nothing said") << 3 << false << ""
                                      << "the encoder gave up with exit code 3 without saying why";
        // A crash gives its own reason, even when the last line carries the prefix.
        QTest::newRow("crash") << 0 << true << "corvane-encoder: Pos: 1.0s"
                               << "the encoder stopped unexpectedly (it crashed or was killed)";
        // The prefix with nothing after it counts as nothing said.
        QTest::newRow("prefix alone") << 1 << false << "corvane-encoder: "
                                      << "the encoder gave up with exit code 1 without saying why";
    }

    void runReason() {
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, lastLine);
        QFETCH(QString, reason);
        RunEnd end;
        end.outcome = RunOutcome::Failed;
        end.exitCode = exitCode;
        end.crashed = crashed;
        end.lastErrorLine = lastLine;
        QCOMPARE(RunFailureReason(end), reason);
    }

    void failureText_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        // The reason is capitalized, gets a full stop, and is followed by a blank line and the
        // given sentence.
        QTest::newRow("sentence made")
            << "the encoder wrote no output"
            << "The encoder wrote no output.\n\nCould not convert the file /v/a b.mp4.";
        // A reason that already ends in a full stop gets no second one.
        QTest::newRow("ends in a point already")
            << "Cannot read input '/v/a b.mp4': no such file."
            << "Cannot read input '/v/a b.mp4': no such file.\n\nCould not convert the file /v/a "
               "b.mp4.";
        // A reason that starts with a quote keeps its start as it is and still gets a full stop.
        QTest::newRow("starts with a quote") << "'a.mpg' is cut off"
                                             << "'a.mpg' is cut off.\n\nCould not convert the "
                                                "file /v/a b.mp4.";
    }

    void failureText() {
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QCOMPARE(FailureText(reason, QStringLiteral("Could not convert the file /v/a b.mp4.")),
                 text);
    }
};

QTEST_GUILESS_MAIN(TestJobFailure)
#include "test_jobFailure.moc"
