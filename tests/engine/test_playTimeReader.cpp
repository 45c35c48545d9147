/*
 * Checks that PlayTimeReader answers after read() has returned, with a single done signal
 * delivered on the test's own thread, that it reports a clip's length in seconds and -1 for a text
 * file or a missing file, and that a reader destroyed before its answer emits nothing to its
 * connections. Each case works in a fresh TestAppDir holding a two-second clip made by MakeClip
 * and a text file with a media name.
 */
#include "core/engine/playTimeReader.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

class TestPlayTimeReader final : public QObject {
    Q_OBJECT

private slots:
    void answersLaterOnItsOwnThread_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("expected");
        QTest::newRow("a clip") << QStringLiteral("clip.avi") << 2.0;
        // A file that is not media and a file that does not exist both expect -1.
        QTest::newRow("text, not media") << QStringLiteral("notes.avi") << -1.0;
        QTest::newRow("no file") << QStringLiteral("missing.avi") << -1.0;
    }

    void answersLaterOnItsOwnThread() {
        QFETCH(QString, name);
        QFETCH(double, expected);
        TestAppDir dir;
        ClipSpec spec;
        spec.seconds = 2;
        QString error;
        QVERIFY2(MakeClip(dir.filePath(QStringLiteral("clip.avi")), spec, &error),
                 qPrintable(error));
        dir.writeFile(QStringLiteral("notes.avi"), "not a video at all\n");

        PlayTimeReader reader;
        QThread* answeredOn = nullptr;
        // The lambda runs in the thread of its context object, the test, so answeredOn records the
        // thread that receives done.
        connect(&reader, &PlayTimeReader::done, this,
                [&answeredOn] { answeredOn = QThread::currentThread(); });
        QSignalSpy done(&reader, &PlayTimeReader::done);
        reader.read(dir.filePath(name));
        // The reading happens elsewhere: nothing is known when read() returns.
        QCOMPARE(done.count(), 0);
        // Waits up to 60 seconds for done; the spy counts every emission, so the count after the
        // wait shows that exactly one answer came.
        QVERIFY(done.wait(60000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(answeredOn, QThread::currentThread());
        // The first argument of the first emission, holding the length in seconds.
        const double seconds = done.at(0).at(0).toDouble();
        if (expected < 0)
            QCOMPARE(seconds, -1.0);
        else
            QVERIFY2(qAbs(seconds - expected) < 0.1, qPrintable(QString::number(seconds)));
    }

    // A job closed while its output is being read must not hear about it.
    void aReaderGoneBeforeTheAnswerHearsNothing() {
        TestAppDir dir;
        QString error;
        // A default ClipSpec is enough here, since only whether an answer arrives is checked.
        QVERIFY2(MakeClip(dir.filePath(QStringLiteral("clip.avi")), {}, &error), qPrintable(error));
        bool heard = false;
        {
            PlayTimeReader reader;
            connect(&reader, &PlayTimeReader::done, this, [&heard] { heard = true; });
            reader.read(dir.filePath(QStringLiteral("clip.avi")));
        }
        // Waits for the global thread pool to drain, then lets queued events run, so a late answer
        // would have reached the lambda before heard is checked.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
        QVERIFY(!heard);
    }
};

QTEST_GUILESS_MAIN(TestPlayTimeReader)
#include "test_playTimeReader.moc"
