// The built encoder (asapi.dll) encoding each picture once: conversions told
// their join's options, inputs that already have the intermediate's format,
// and the bit rate of pictures encoded piece by piece.

#include "tests/support/programRun.h"
#include "tests/support/testAppDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString EncoderPath() {
    return TestAppDir::buildAppDir() + QStringLiteral("asapi.dll");
}

QStringList Split(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QString kConversion = QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
// The option string Corvane builds for the AVI profile at 1200 kbit/s.
const QString kJoin = QStringLiteral(
    " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac mp3lame -lameopts "
    "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100");

// A conversion as the program runs it, told the join's options or not.
ProgramRun Convert(const QString& input, const QString& output, bool toldTheJoin) {
    return RunProgram(
        EncoderPath(), QStringList{input, QStringLiteral("-o"), output} + Split(kConversion), 0,
        toldTheJoin ? QStringList{QStringLiteral("CORVANE_JOIN_OPTIONS=") + kJoin} : QStringList{});
}

QString Probed(const QString& path, const QString& entries, const QString& streams = {}) {
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    if (!streams.isEmpty())
        args << QStringLiteral("-select_streams") << streams;
    args << QStringLiteral("-show_entries") << entries << QStringLiteral("-of")
         << QStringLiteral("csv=p=0") << path;
    return QString::fromUtf8(RunProgram(QStringLiteral("ffprobe"), args).output).trimmed();
}

// The mark a file carries of what its picture was encoded for; empty when none.
QString Mark(const QString& path) {
    return Probed(path, QStringLiteral("format_tags=subject"));
}

// The picture's bits per second over its frames at 30 fps, in kbit/s.
double VideoKbps(const QString& path) {
    const QStringList sizes =
        Probed(path, QStringLiteral("packet=size"), QStringLiteral("v:0")).split(QLatin1Char('\n'));
    double bytes = 0;
    for (const QString& size : sizes)
        bytes += size.toDouble();
    return sizes.isEmpty() ? 0 : bytes * 8 / (double(sizes.size()) / 30) / 1000;
}

// How long the decoded sound lasts from the start of the file.
double SoundSeconds(const QString& path) {
    const ProgramRun run =
        Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                QStringLiteral("-af"), QStringLiteral("aresample=8000:async=1:first_pts=0"),
                QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"),
                QStringLiteral("s16le"), QStringLiteral("-")});
    return run.ok ? double(run.output.size() / 2) / 8000 : -1;
}

} // namespace

class TestHintedRuns final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inputThatFitsIsCopied_data();
    void inputThatFitsIsCopied();
    void matchingInputsAreJoinedByCopyingAlone();
    void piecesKeepTheProfilesBitRate();
    void copiedPiecesPlayAsOne_data();
    void copiedPiecesPlayAsOne();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool make(const QString& name, const QString& args) const {
        const ProgramRun run =
            Ffmpeg(QStringList{QStringLiteral("-y")} + Split(args) + QStringList{path(name)});
        if (!run.ok)
            qWarning("%s: %s", qPrintable(name), run.error.constData());
        return run.ok;
    }

    QTemporaryDir m_dir;
};

void TestHintedRuns::initTestCase() {
    QVERIFY(QFile::exists(EncoderPath()));
    QVERIFY(m_dir.isValid());
    // Scenes that need their bit rate, in three formats and shapes.
    QVERIFY(make(QStringLiteral("wide.mp4"),
                 QStringLiteral("-f lavfi -i testsrc2=s=640x360:r=25:d=2 -f lavfi -i "
                                "sine=f=440:d=2 -c:v libx264 -preset veryfast -c:a aac")));
    QVERIFY(make(QStringLiteral("small.avi"),
                 QStringLiteral("-f lavfi -i testsrc2=s=320x240:r=30:d=1.5 -f lavfi -i "
                                "sine=f=660:d=1.5 -c:v mpeg4 -q:v 3 -c:a libmp3lame")));
    QVERIFY(make(QStringLiteral("dvd.mpg"),
                 QStringLiteral("-f lavfi -i testsrc2=s=720x576:r=25:d=2 -f lavfi -i "
                                "sine=f=880:d=2:r=48000 -c:v mpeg2video -b:v 6M -c:a mp2")));
    // What the join itself would write, as other programs lay out an AVI
    // (picture and sound both from time 0): at its bit rate, at half of it,
    // and with the join's sound already (stereo MP3 at 44.1 kHz), once 1.5 s
    // long (short pieces overshoot their bit rate: asked a little less, it
    // comes out within a tenth of the join's).
    struct Like {
        const char* name;
        double seconds;
        int kbps;
        const char* sound;
    };
    for (const Like& like :
         {Like{"like the join.avi", 2, 1200, "-f lavfi -i sine=f=440:d=2"},
          Like{"half the bits.avi", 2, 600, "-f lavfi -i sine=f=440:d=2"},
          Like{"like the join, stereo.avi", 2, 1100, "-f lavfi -i sine=f=440:d=2 -q:a 6 -ac 2"},
          Like{"like the join, stereo, 1.5 s.avi", 1.5, 1100,
               "-f lavfi -i sine=f=660:d=1.5 -q:a 6 -ac 2"}})
        QVERIFY(make(QLatin1String(like.name),
                     QStringLiteral("-f lavfi -i testsrc2=s=640x480:r=30:d=%1 %2 -c:v mpeg4 "
                                    "-b:v %3k -maxrate %3k -bufsize %4k -c:a libmp3lame "
                                    "-avoid_negative_ts disabled")
                         .arg(like.seconds)
                         .arg(QLatin1String(like.sound))
                         .arg(like.kbps)
                         .arg(like.kbps / 3)));
    QVERIFY(make(QStringLiteral("silent.avi"),
                 QStringLiteral("-f lavfi -i testsrc2=s=640x480:r=30:d=2 -c:v mpeg4 -q:v 4")));
    QVERIFY(make(QStringLiteral("ac3.avi"),
                 QStringLiteral("-f lavfi -i testsrc2=s=640x480:r=30:d=2 -f lavfi -i "
                                "sine=f=440:d=2:r=48000 -c:v mpeg4 -q:v 4 -c:a ac3")));
    // Intermediates of the first, made without and with the join's options.
    QVERIFY(Convert(path(QStringLiteral("wide.mp4")), path(QStringLiteral("plain.avi")), false).ok);
    QVERIFY(
        Convert(path(QStringLiteral("wide.mp4")), path(QStringLiteral("for the join.avi")), true)
            .ok);
    QVERIFY(Mark(path(QStringLiteral("plain.avi"))).isEmpty());
    QVERIFY(Mark(path(QStringLiteral("for the join.avi"))).startsWith(QLatin1String("corvane")));
}

void TestHintedRuns::inputThatFitsIsCopied_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("toldTheJoin");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("soundCopied");
    QTest::newRow("an intermediate") << "plain.avi" << false << true << false;
    QTest::newRow("an intermediate made for this join, told the join: its sound copied too")
        << "for the join.avi" << true << true << true;
    QTest::newRow("an intermediate made for this join, not told")
        << "for the join.avi" << false << true << false;
    QTest::newRow("an intermediate made without the hint, told the join: encoded for it")
        << "plain.avi" << true << false << false;
    QTest::newRow("a silent file with the intermediate's picture: silence beside it")
        << "silent.avi" << false << true << false;
    QTest::newRow("a file with the intermediate's picture and AC-3 sound")
        << "ac3.avi" << false << true << false;
    QTest::newRow("a file encoded as the join wants (mono MP3), told the join")
        << "like the join.avi" << true << true << false;
    QTest::newRow("the same with the join's stereo MP3, told the join: its sound copied too")
        << "like the join, stereo.avi" << true << true << true;
    QTest::newRow("the same at half the join's bit rate, told the join: encoded for it")
        << "half the bits.avi" << true << false << false;
}

void TestHintedRuns::inputThatFitsIsCopied() {
    QFETCH(QString, input);
    QFETCH(bool, toldTheJoin);
    QFETCH(bool, copied);
    QFETCH(bool, soundCopied);
    const QString source = path(input);
    const QString output = path(QStringLiteral("converted again.avi"));
    const ProgramRun run = Convert(source, output, toldTheJoin);
    QVERIFY2(run.ok, run.error.constData());
    QCOMPARE(run.output.contains("Copying: the input already has the intermediate's format"),
             copied);
    QCOMPARE(run.output.contains("format, sound too"), soundCopied);

    const QStringList packets = PacketChecksums(output);
    QCOMPARE(packets == PacketChecksums(source), copied);
    QCOMPARE(packets.size(), PacketChecksums(source).size());
    const double sound = SoundSeconds(output);
    const QString seen = QStringLiteral("%1 frames, sound %2 s").arg(packets.size()).arg(sound);
    if (soundCopied) {
        // The source's MP3 frames, every one; the join takes what its picture needs.
        QCOMPARE(PacketChecksums(output, QStringLiteral("a:0")),
                 PacketChecksums(source, QStringLiteral("a:0")));
        QVERIFY2(sound >= double(packets.size()) / 30, qPrintable(seen));
    } else {
        // Time-exact: the sound as long as the picture.
        QVERIFY2(qAbs(sound - double(packets.size()) / 30) <= 1.0 / 30, qPrintable(seen));
    }
    // Marked exactly when encoded, or copied, for the join.
    QCOMPARE(Mark(output),
             toldTheJoin ? Mark(path(QStringLiteral("for the join.avi"))) : QString());
}

void TestHintedRuns::matchingInputsAreJoinedByCopyingAlone() {
    const QStringList sources{path(QStringLiteral("like the join, stereo.avi")),
                              path(QStringLiteral("like the join, stereo, 1.5 s.avi"))};
    QStringList converted;
    for (const QString& source : sources) {
        converted << source + QStringLiteral(" converted.avi");
        const ProgramRun run = Convert(source, converted.last(), true);
        QVERIFY2(run.ok && run.output.contains("format, sound too"), run.output.constData());
    }
    const QString joined = path(QStringLiteral("matching join.avi"));
    const ProgramRun join = RunProgram(
        EncoderPath(), converted + QStringList{QStringLiteral("-o"), joined} + Split(kJoin));
    QVERIFY2(join.ok, join.error.constData());
    QVERIFY2(join.output.contains("Copying the picture of 2 of 2 inputs and their sound"),
             join.output.constData());
    const ProgramRun check = Ffmpeg({QStringLiteral("-i"), joined, QStringLiteral("-f"),
                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY2(check.ok && check.error.trimmed().isEmpty(), check.error.constData());

    // Nothing encoded: the pictures packet for packet, and of each sound the
    // MP3 frames that keep it nearest its picture. 2 s is 76.6 frames of
    // 1152 samples, so 77; 3.5 s in all is 134.0, so 57 of the second.
    QCOMPARE(PacketChecksums(joined), PacketChecksums(sources[0]) + PacketChecksums(sources[1]));
    const QString sound = QStringLiteral("a:0");
    QCOMPARE(PacketChecksums(joined, sound), PacketChecksums(sources[0], sound).mid(0, 77) +
                                                 PacketChecksums(sources[1], sound).mid(0, 57));
    const double seconds = SoundSeconds(joined);
    QVERIFY2(seconds >= 3.5 && seconds < 3.5 + 1152.0 / 44100,
             qPrintable(QString::number(seconds)));
}

void TestHintedRuns::piecesKeepTheProfilesBitRate() {
    QStringList marked;
    QStringList plain;
    for (const QString& name :
         {QStringLiteral("wide.mp4"), QStringLiteral("small.avi"), QStringLiteral("dvd.mpg")}) {
        marked << path(QStringLiteral("marked ") + name + QStringLiteral(".avi"));
        plain << path(QStringLiteral("plain ") + name + QStringLiteral(".avi"));
        QVERIFY(Convert(path(name), marked.last(), true).ok);
        QVERIFY(Convert(path(name), plain.last(), false).ok);
    }
    const QString copiedJoin = path(QStringLiteral("copied join.avi"));
    const QString encodedJoin = path(QStringLiteral("encoded join.avi"));
    const ProgramRun copied = RunProgram(
        EncoderPath(), marked + QStringList{QStringLiteral("-o"), copiedJoin} + Split(kJoin));
    QVERIFY2(copied.ok, copied.error.constData());
    QVERIFY(copied.output.contains("Copying the picture of 3 of 3 inputs"));
    const ProgramRun encoded = RunProgram(
        EncoderPath(), plain + QStringList{QStringLiteral("-o"), encodedJoin} + Split(kJoin));
    QVERIFY2(encoded.ok, encoded.error.constData());

    const double kbps = VideoKbps(copiedJoin);
    qInfo("copied pieces %.0f kbit/s, one encoding run %.0f kbit/s, asked 1200", kbps,
          VideoKbps(encodedJoin));
    QVERIFY2(qAbs(kbps - 1200) <= 120, qPrintable(QString::number(kbps)));
}

// Every video codec whose pieces a join copies, into every container that
// takes them: two pictures encoded apart for the join and copied one after
// the other decode to exactly the frames each decodes to alone, with
// nothing to complain about.
void TestHintedRuns::copiedPiecesPlayAsOne_data() {
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("extension");
    for (const char* codec : {"mpeg4", "msmpeg4", "msmpeg4v2", "wmv1", "wmv2", "flv"})
        QTest::newRow(codec) << QString::fromLatin1(codec) << ".avi";
    QTest::newRow("mpeg4 into MP4") << "mpeg4"
                                    << ".mp4";
    QTest::newRow("mpeg4 into QuickTime") << "mpeg4"
                                          << ".mov";
    QTest::newRow("wmv2 into WMV") << "wmv2"
                                   << ".wmv";
    QTest::newRow("flv into FLV") << "flv"
                                  << ".flv";
}

void TestHintedRuns::copiedPiecesPlayAsOne() {
    QFETCH(QString, codec);
    QFETCH(QString, extension);
    const QString options =
        QStringLiteral(
            " -ovc lavc -lavcopts vcodec=%1:vbitrate=1000 -oac mp3lame -vf scale=320:240")
            .arg(codec);
    QStringList pieces;
    QStringList expected;
    for (const QString& name : {QStringLiteral("small.avi"), QStringLiteral("wide.mp4")}) {
        pieces << path(codec + QStringLiteral(" piece of ") + name + QStringLiteral(".avi"));
        const ProgramRun run = RunProgram(
            EncoderPath(),
            QStringList{path(name), QStringLiteral("-o"), pieces.last()} +
                Split(QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240")),
            0, {QStringLiteral("CORVANE_JOIN_OPTIONS=") + options});
        QVERIFY2(run.ok && run.output.contains("Join options: used"), run.error.constData());
        expected += DecodedFrameChecksums(pieces.last());
    }
    const QString joined = path(codec + QStringLiteral(" joined") + extension);
    const ProgramRun join = RunProgram(
        EncoderPath(), pieces + QStringList{QStringLiteral("-o"), joined} + Split(options));
    QVERIFY2(join.ok, join.error.constData());
    QVERIFY(join.output.contains("Copying the picture of 2 of 2 inputs"));
    const ProgramRun check = Ffmpeg({QStringLiteral("-i"), joined, QStringLiteral("-f"),
                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY2(check.ok && check.error.trimmed().isEmpty(), check.error.constData());
    QCOMPARE(expected.size(), 45 + 60);
    QCOMPARE(DecodedFrameChecksums(joined), expected);
}

QTEST_GUILESS_MAIN(TestHintedRuns)
#include "test_hintedRuns.moc"
