// AC-3 sound in MPEG program streams and VOB files: ffmpeg's writer splits a
// frame's header between two packets now and then, and readers (ffmpeg's
// own) then lose that frame's time. Files ffmpeg wrote are rewritten and
// read back; the built encoder's DVD output reads back clean.

#include "encoder/psAudioPacking.h"
#include "tests/support/programRun.h"
#include "tests/support/testAppDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace encoder;

namespace {

// What a reader complains of while decoding the whole file.
QStringList ReadBackComplaints(const QString& path) {
    // Decodes the whole file to null output and keeps each non-blank line ffmpeg writes to its
    // error stream. A failing run adds a line of its own, so a failure is never read as a clean
    // file.
    const ProgramRun run = Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-f"),
                                   QStringLiteral("null"), QStringLiteral("-")});
    QStringList lines;
    for (const QByteArray& line : run.error.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    if (!run.ok)
        lines << QStringLiteral("(ffmpeg failed)");
    return lines;
}

// A digest of one stream: the decoded sound ("a"), or the picture's packets
// as stored ("v").
QByteArray StreamDigest(const QString& path, const QString& stream) {
    // The "v" stream is copied packet for packet. The "a" stream is decoded, so the sound digest
    // compares samples rather than packet bytes.
    QStringList args{QStringLiteral("-i"), path, QStringLiteral("-map"),
                     QStringLiteral("0:") + stream};
    if (stream == QLatin1String("v"))
        args << QStringLiteral("-c") << QStringLiteral("copy");
    return Ffmpeg(args << QStringLiteral("-f") << QStringLiteral("md5") << QStringLiteral("-"))
        .output.trimmed();
}

// The sound packets' times as a reader finds them, in 90 kHz ticks.
QList<qint64> SoundPacketTimes(const QString& path) {
    // ffprobe prints one presentation time per line for the first sound stream. Blank lines are
    // skipped and each remaining line is parsed as an integer.
    const ProgramRun run = RunProgram(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<qint64> times;
    for (const QByteArray& line : run.output.split('\n'))
        if (!line.trimmed().isEmpty())
            times << line.trimmed().toLongLong();
    return times;
}

// An unreadable file yields an empty digest rather than a failure.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

} // namespace

// Every file goes into one temporary directory made for the test object and removed with it.
// initTestCase fails the run if that directory could not be made.
class TestPsAudioPacking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void rewrittenFilesReadBackWhole_data();
    void rewrittenFilesReadBackWhole();
    void leavesOtherFilesAlone_data();
    void leavesOtherFilesAlone();
    void encoderWritesDvdSoundThatReadsBackClean();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Each row is a muxer, a picture codec, an AC-3 bit rate and a sample rate.
void TestPsAudioPacking::rewrittenFilesReadBackWhole_data() {
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("sampleRate");

    // Each of these splits at least one header when ffmpeg writes 30 s of it.
    QTest::newRow("VOB, 320 kbit/s") << "vob"
                                     << "mpeg2video" << 320 << 48000;
    QTest::newRow("VOB, 192 kbit/s") << "vob"
                                     << "mpeg2video" << 192 << 48000;
    QTest::newRow("VOB, 44.1 kHz (frames of two sizes)") << "vob"
                                                         << "mpeg2video" << 160 << 44100;
    QTest::newRow("VOB, 32 kHz") << "vob"
                                 << "mpeg2video" << 192 << 32000;
    QTest::newRow("DVD packs with navigation") << "dvd"
                                               << "mpeg2video" << 256 << 48000;
    QTest::newRow("MPEG-1 system stream") << "mpeg"
                                          << "mpeg1video" << 384 << 48000;
}

// Writes 30 s of test picture and tone, checks the reader complains, then rewrites a copy with
// KeepAc3HeadersWhole. It checks the copy reads back silently and carries the same streams.
void TestPsAudioPacking::rewrittenFilesReadBackWhole() {
    QFETCH(QString, muxer);
    QFETCH(QString, videoCodec);
    QFETCH(int, kbps);
    QFETCH(int, sampleRate);

    // Names carry muxer, rate and sample rate, so rows never overwrite each other's files.
    const QString written =
        path(QStringLiteral("%1-%2-%3.written").arg(muxer).arg(kbps).arg(sampleRate));
    const ProgramRun made = Ffmpeg({QStringLiteral("-y"),
                                    QStringLiteral("-f"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("-i"),
                                    QStringLiteral("testsrc2=s=352x288:r=25:d=30"),
                                    QStringLiteral("-f"),
                                    QStringLiteral("lavfi"),
                                    QStringLiteral("-i"),
                                    QStringLiteral("sine=f=440:r=%1:d=30").arg(sampleRate),
                                    QStringLiteral("-c:v"),
                                    videoCodec,
                                    QStringLiteral("-b:v"),
                                    QStringLiteral("1500k"),
                                    QStringLiteral("-c:a"),
                                    QStringLiteral("ac3"),
                                    QStringLiteral("-b:a"),
                                    QStringLiteral("%1k").arg(kbps),
                                    QStringLiteral("-f"),
                                    muxer,
                                    written});
    QVERIFY2(made.ok, made.error.constData());
    // The fixture shows the fault: the reader gives two frames one time.
    const QStringList before = ReadBackComplaints(written);
    // The first complaint must be the non-monotonic timestamp one. Otherwise the row's file does
    // not show the split header it is meant to test.
    QVERIFY2(!before.isEmpty() && before.first().contains(QLatin1String("non monotonically")),
             qPrintable(before.join(QLatin1Char('\n'))));

    const QString fixed =
        path(QStringLiteral("%1-%2-%3.fixed").arg(muxer).arg(kbps).arg(sampleRate));
    QVERIFY(QFile::copy(written, fixed));
    // The rewrite works in place on the copy. It returns no value on success and a message on
    // failure.
    const std::optional<std::string> failure = KeepAc3HeadersWhole(fixed.toStdString());
    QVERIFY2(!failure, failure ? failure->c_str() : "");

    const QStringList after = ReadBackComplaints(fixed);
    QVERIFY2(after.isEmpty(), qPrintable(after.join(QLatin1Char('\n'))));
    // Nothing lost or changed: the same sound sample for sample, the same
    // picture packet for packet, the same length, each frame one frame after
    // the one before (within the 90 kHz clock's rounding).
    QCOMPARE(StreamDigest(fixed, QStringLiteral("a")), StreamDigest(written, QStringLiteral("a")));
    QCOMPARE(StreamDigest(fixed, QStringLiteral("v")), StreamDigest(written, QStringLiteral("v")));
    const QList<qint64> times = SoundPacketTimes(fixed);
    QCOMPARE(times.size(), SoundPacketTimes(written).size());
    // An AC-3 frame holds 1536 samples. At 48 kHz that is 1536 * 90000 / 48000 = 2880 ticks, and
    // at 44.1 kHz about 3134.7, so a tolerance of 3 ticks covers the clock's rounding.
    const double frameTicks = 1536 * 90000.0 / sampleRate;
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(std::abs(times[i] - times[i - 1] - frameTicks) <= 3,
                 qPrintable(QStringLiteral("frame %1 at %2, frame %3 at %4")
                                .arg(i - 1)
                                .arg(times[i - 1])
                                .arg(i)
                                .arg(times[i])));
    // The rewritten file may differ from the original by at most 2048 bytes in size.
    QVERIFY(std::abs(QFileInfo(fixed).size() - QFileInfo(written).size()) <= 2048);
}

// Rows whose files KeepAc3HeadersWhole must leave byte for byte as they were: non-AC-3 sound, a
// non-program-stream container, and a truncated VOB.
void TestPsAudioPacking::leavesOtherFilesAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codecArgs");
    QTest::addColumn<double>("keptShare"); // of the written file, to cut it off

    QTest::newRow("MP2 sound") << "mp2.vob"
                               << QStringList{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}
                               << 1.0;
    QTest::newRow("no program stream")
        << "clip.avi" << QStringList{"-c:v", "mpeg4", "-c:a", "ac3"} << 1.0;
    QTest::newRow("cut off inside a pack")
        << "cut.vob" << QStringList{"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "vob"} << 0.6;
}

void TestPsAudioPacking::leavesOtherFilesAlone() {
    QFETCH(QString, name);
    QFETCH(QStringList, codecArgs);
    QFETCH(double, keptShare);

    const QString file = path(name);
    const ProgramRun made =
        Ffmpeg(QStringList{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("testsrc2=s=352x288:r=25:d=10"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=f=440:r=48000:d=10")} +
               codecArgs + QStringList{file});
    QVERIFY2(made.ok, made.error.constData());
    if (keptShare < 1.0) {
        QFile cut(file);
        // Cuts the file to a multiple of 2048 bytes plus 1000. A 1,000,000-byte file at 0.6
        // becomes 292 * 2048 + 1000 = 599,016 bytes, ending inside a pack.
        QVERIFY(cut.resize(qint64(QFileInfo(file).size() * keptShare) / 2048 * 2048 + 1000));
    }
    const QByteArray digest = FileDigest(file);
    const std::optional<std::string> failure = KeepAc3HeadersWhole(file.toStdString());
    QVERIFY2(!failure, failure ? failure->c_str() : "");
    // The rewrite reports no failure and changes no byte of these files.
    QCOMPARE(FileDigest(file), digest);
}

// Makes an H.264/AAC source, runs the built encoder with MPEG-2 and 448 kbit/s AC-3 at 48 kHz, and
// checks that the output reads back without complaint.
void TestPsAudioPacking::encoderWritesDvdSoundThatReadsBackClean() {
    const QString input = path(QStringLiteral("camera.mp4"));
    const ProgramRun made = Ffmpeg(
        {QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=320x240:r=25:d=30"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=48000:d=30"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac"), input});
    QVERIFY2(made.ok, made.error.constData());
    const QString output = path(QStringLiteral("dvd.vob"));
    const ProgramRun run = RunProgram(
        TestAppDir::buildAppDir() + QStringLiteral("asapi.dll"),
        {input, QStringLiteral("-o"), output, QStringLiteral("-ovc"), QStringLiteral("lavc"),
         QStringLiteral("-lavcopts"),
         QStringLiteral("vcodec=mpeg2video:vbitrate=1500:aspect=4/3:acodec=ac3:abitrate=448"),
         QStringLiteral("-oac"), QStringLiteral("lavc"), QStringLiteral("-vf"),
         QStringLiteral("scale=352:288"), QStringLiteral("-srate"), QStringLiteral("48000")});
    QVERIFY2(run.ok, run.error.constData());
    const QStringList complaints = ReadBackComplaints(output);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    // Every 32 ms frame of the 30 s is there, one after another.
    const QList<qint64> times = SoundPacketTimes(output);
    // 30000 ms / 32 ms gives 937 in integer division. Two frames' leeway covers the encoder's
    // start and end.
    QVERIFY2(std::abs(times.size() - 30000 / 32) <= 2, qPrintable(QString::number(times.size())));
    for (int i = 1; i < times.size(); ++i)
        QCOMPARE(times[i] - times[i - 1], qint64(2880));
}

QTEST_GUILESS_MAIN(TestPsAudioPacking)
#include "test_psAudioPacking.moc"
