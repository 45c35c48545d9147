// The real encoder read the way the program reads it (EncoderRun's chunks
// through StatusReader, whose first 20 chunks of a run are never examined):
// the progress display gets a position within the first second of a run, and
// positions keep coming at least four times a second.

#include "core/engine/encoderRun.h"
#include "core/engine/statusParser.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

class TestEncoderStatus final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void positionsFromTheStart_data();
    void positionsFromTheStart();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void TestEncoderStatus::initTestCase() {
    qRegisterMetaType<RunEnd>();
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")));
    m_clip = m_dir.filePath(QStringLiteral("three seconds.avi"));
    QString error;
    QVERIFY2(MakeClip(m_clip, {320, 240, 25, 3.0, true, 44100, 2}, &error), qPrintable(error));
}

void TestEncoderStatus::positionsFromTheStart_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("parts");
    const QString conversion = QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
    QTest::newRow("conversion") << conversion << 1;
    QTest::newRow("conversion in parts") << conversion << 2;
    QTest::newRow("join into H.264")
        << QStringLiteral("-ovc lavc -lavcopts vcodec=x264:vbitrate=2000 -oac mp3lame -lameopts "
                          "cbr:br=128 -vf scale=1280:720")
        << 1;
}

void TestEncoderStatus::positionsFromTheStart() {
    QFETCH(QString, options);
    QFETCH(int, parts);
    qputenv("CORVANE_ENCODER_PARTS", QByteArray::number(parts));

    EncoderRun run;
    StatusReader reader;
    reader.startPass();
    reader.startRun();
    QElapsedTimer clock;
    qint64 firstOutputMs = -1;
    qint64 firstPositionMs = -1;
    QList<qint64> lineMs; // when each status line arrived, however lines shared chunks
    connect(&run, &EncoderRun::chunkRead, this, [&](const QByteArray& chunk) {
        const qint64 now = clock.elapsed();
        if (firstOutputMs < 0)
            firstOutputMs = now;
        if (reader.takeChunk(chunk).position && firstPositionMs < 0)
            firstPositionMs = now;
        for (qsizetype i = chunk.count("Pos:"); i > 0; --i)
            lineMs << now;
    });
    // How long this process waited for the processor while it waited for the
    // first position: a timer that should fire every 5 ms and comes late by
    // that much. The reader cannot take the encoder's lines while it waits.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    qint64 lastTickMs = 0;
    qint64 starvedMs = 0;
    connect(&ticker, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        // A few milliseconds late is a timer's usual slack, not a starved process.
        if (firstPositionMs < 0 && now - lastTickMs > 20)
            starvedMs += now - lastTickMs - 5;
        lastTickMs = now;
    });
    QSignalSpy ended(&run, &EncoderRun::ended);
    const QString output =
        m_dir.filePath(QStringLiteral("out %1.avi").arg(QTest::currentDataTag()));
    clock.start();
    ticker.start();
    run.start(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll"),
              QStringList{m_clip, QStringLiteral("-o"), output} + options.split(QLatin1Char(' ')));
    QVERIFY(ended.wait(120000));
    const qint64 endMs = clock.elapsed();
    qunsetenv("CORVANE_ENCODER_PARTS");
    const RunEnd end = ended.first().first().value<RunEnd>();
    QVERIFY2(end.outcome == RunOutcome::Completed, qPrintable(end.lastErrorLine));

    // Counted from the encoder's first output, so a machine slow to start a
    // process is not held against the encoder, nor the time this process was
    // kept from running by a busy machine.
    QVERIFY(firstOutputMs >= 0);
    QVERIFY2(firstPositionMs >= 0, "no position reached the progress display");
    qInfo("first output after %lld ms, first position %lld ms later (%lld ms kept from running), "
          "run ended after %lld ms",
          firstOutputMs, firstPositionMs - firstOutputMs, starvedMs, endMs);
    QVERIFY2(firstPositionMs - firstOutputMs < 1000 + starvedMs,
             qPrintable(QStringLiteral("first position %1 ms after the first output, %2 ms of "
                                       "which this process was kept from running")
                            .arg(firstPositionMs - firstOutputMs)
                            .arg(starvedMs)));

    // After the opening lines, at least four a second until the end.
    const qint64 steadyFromMs = firstOutputMs + 600;
    const qint64 steadyLines =
        std::count_if(lineMs.begin(), lineMs.end(), [&](qint64 ms) { return ms >= steadyFromMs; });
    const qint64 expected = qint64(std::floor(4.0 * double(endMs - steadyFromMs) / 1000.0));
    QVERIFY2(steadyLines >= expected, qPrintable(QStringLiteral("%1 status lines in the last %2 ms")
                                                     .arg(steadyLines)
                                                     .arg(endMs - steadyFromMs)));
}

QTEST_GUILESS_MAIN(TestEncoderStatus)
#include "test_encoderStatus.moc"
