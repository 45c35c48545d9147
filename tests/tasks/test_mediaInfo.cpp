/*
 * Checks how a millisecond play-time string becomes a length text, both directly through
 * PlayTimeToLengthText and through ReadMediaInfo on clips made by MakeClip or ffmpeg in a
 * temporary folder. Each data-driven slot is paired with a _data table, and QFETCH reads its
 * columns by name, so column names and types must match between the two. The failure cases check
 * that the error text contains the expected reason and that every output string is left empty.
 */
#include "core/tasks/mediaInfo.h"
#include "tests/support/testMedia.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestMediaInfo final : public QObject {
    Q_OBJECT
private:
    // Holds every file these tests make; QTemporaryDir removes the folder when the test object is
    // destroyed, and files from earlier rows stay until then.
    QTemporaryDir m_dir;

private slots:
    void playTimeToLengthText_data() {
        QTest::addColumn<QString>("milliseconds");
        QTest::addColumn<QString>("lengthText");
        // 205400 ms is 205.4 s, which is 3 min 25.4 s, so the single tenth digit follows the
        // seconds.
        QTest::newRow("205400 ms") << "205400"
                                   << "00:03:25.4";
        // A whole number of seconds has no tenth part at all, not even ".0".
        QTest::newRow("one hour") << "3600000"
                                  << "01:00:00";
        QTest::newRow("zero") << "0"
                              << "00:00:00";
        // 250 ms is 0.25 s, and the expected text shows just one tenth digit, .2, never two
        // digits.
        QTest::newRow("250 ms") << "250"
                                << "00:00:00.2";
        // Hours are not capped at two digits: 360000000 ms is 100 hours.
        QTest::newRow("100 hours") << "360000000"
                                   << "100:00:00";
        // A fractional input is accepted; 1.0005 s has a zero tenth, so no tenth is shown.
        QTest::newRow("fraction of a millisecond") << "1000.5"
                                                   << "00:00:01";
        // 59.96 s becomes 60.0 at tenths and carries into the minutes, giving 00:01:00 rather than
        // 00:00:59.9 or 00:00:60.
        QTest::newRow(".96 s carries") << "59960"
                                       << "00:01:00";
    }
    void playTimeToLengthText() {
        QFETCH(QString, milliseconds);
        QFETCH(QString, lengthText);
        QString text, error;
        // The return value reports success and the text comes back through the pointer; the error
        // pointer is read only in the failure test.
        QVERIFY(PlayTimeToLengthText(milliseconds, &text, &error));
        QCOMPARE(text, lengthText);
    }

    void unreadablePlayTimeFails_data() {
        QTest::addColumn<QString>("milliseconds");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("empty") << ""
                               << "no play time";
        QTest::newRow("not a number") << "12 min"
                                      << "'12 min' is not a number";
        // A comma as decimal separator must be refused, not read as 1.5.
        QTest::newRow("comma") << "1,5"
                               << "'1,5' is not a number";
    }
    void unreadablePlayTimeFails() {
        QFETCH(QString, milliseconds);
        QFETCH(QString, reasonPart);
        QString text, error;
        QVERIFY(!PlayTimeToLengthText(milliseconds, &text, &error));
        QVERIFY2(error.contains(reasonPart), qPrintable(error));
        // A failed call must not leave part of a result in the output text.
        QVERIFY(text.isEmpty());
    }

    // Real clips, read with the real library.
    void clips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("lengthText");
        // Size text is expected as width, "x", height; length text uses the same format as
        // PlayTimeToLengthText.
        QTest::newRow("avi") << "one.avi" << 320 << 240 << 1.0 << "00:00:01";
        QTest::newRow("mp4 with tenths") << "two.mp4" << 640 << 360 << 1.5 << "00:00:01.5";
        QTest::newRow("mpeg program stream") << "three.mpg" << 352 << 288 << 2.0 << "00:00:02";
        // Spaces, double quotes and non-ASCII letters in the name must reach the reader unchanged
        // for the clip to be found.
        QTest::newRow("blanks, quotes, non-ASCII")
            << "Ça \"va\" très bien.mov" << 160 << 120 << 1.0 << "00:00:01";
    }
    void clips() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, seconds);
        QFETCH(QString, lengthText);
        const QString path = m_dir.filePath(name);
        ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.seconds = seconds;
        spec.audio = false; // so the play time is the video's, to the frame
        QString error;
        QVERIFY2(MakeClip(path, spec, &error), qPrintable(error));
        const MediaInfoResult info = ReadMediaInfo(path);
        QVERIFY2(info.ok, qPrintable(info.error));
        // Width and height come from the row, so one comparison covers every clip size.
        QCOMPARE(info.sizeText, QStringLiteral("%1x%2").arg(width).arg(height));
        QCOMPARE(info.lengthText, lengthText);
    }

    void audioOnlyFileHasSizeTextX() {
        const QString path = m_dir.filePath(QStringLiteral("tone.mp3"));
        QProcess ffmpeg;
        // Needs ffmpeg on the PATH; the lavfi sine source makes a one-second tone with no video
        // stream.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                      QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=duration=1"), path});
        // waitForFinished gives up after 30 seconds; a timeout or a nonzero exit code fails the
        // test before the file is read.
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        const MediaInfoResult info = ReadMediaInfo(path);
        QVERIFY2(info.ok, qPrintable(info.error));
        // With no video stream both width and height are empty, so only the separator is left.
        QCOMPARE(info.sizeText, QStringLiteral("x"));
    }

    void filesWithoutPlayTimeFail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the file is not made
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("text file")
            << "notes.avi" << QByteArray("just some words\n") << "no play time";
        // An empty content makes the loop skip writing, so this path does not exist at all.
        QTest::newRow("missing file") << "gone.avi" << QByteArray() << "does not exist";
    }
    void filesWithoutPlayTimeFail() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reasonPart);
        const QString path = m_dir.filePath(name);
        // Only rows with content get a file; the missing-file row relies on this.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const MediaInfoResult info = ReadMediaInfo(path);
        QVERIFY(!info.ok);
        QVERIFY2(info.error.contains(reasonPart), qPrintable(info.error));
        // A failed read must leave both outputs empty, not just set the flag.
        QVERIFY(info.lengthText.isEmpty());
        QVERIFY(info.sizeText.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMediaInfo)
#include "test_mediaInfo.moc"
