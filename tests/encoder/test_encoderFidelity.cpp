// The built encoder (asapi.dll) on clips such as people join: a phone clip
// recorded upright, clips of another shape than the frame, an anamorphic DVD,
// a camcorder's interlaced picture, sound at rates from 8 to 96 kHz. Shape,
// placement and timing are measured in the decoded pictures and sound, not
// read from what the files say of themselves.

#include "encoder/soundTiming.h"
#include "tests/support/programRun.h"
#include "tests/support/testAppDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Every test runs the encoder from the build's app directory, and initTestCase checks that it
// exists before anything else runs.
QString EncoderPath() {
    return TestAppDir::buildAppDir() + QStringLiteral("asapi.dll");
}

// Builds the command line as the inputs, then "-o output", then the options split on spaces, so no
// option value here may contain a space. `parts` defaults to 1 and goes to RunProgram unchanged.
ProgramRun Encoder(const QStringList& inputs, const QString& output, const QString& options,
                   int parts = 1) {
    return RunProgram(EncoderPath(),
                      inputs + QStringList{QStringLiteral("-o"), output} +
                          options.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                      parts);
}

// Asks ffprobe for the given entries of the selected streams in csv with no section prefix, so
// each stream or packet gives one line of bare values. The result is those lines with trailing
// commas cut and blank lines dropped; for example, "160,120," becomes "160,120", and two packets
// give "0\n1".
QString Probe(const QString& path, const QString& entries, const QString& streams) {
    const ProgramRun run =
        RunProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-select_streams"), streams, QStringLiteral("-show_entries"),
                    entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    // One line per stream or packet; an empty section leaves a trailing comma.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'))) {
        QString value = line.trimmed();
        while (value.endsWith(QLatin1Char(',')))
            value.chop(1);
        if (!value.isEmpty())
            lines << value;
    }
    return lines.join(QLatin1Char('\n'));
}

// The picture as grey frames of `width` x `height` on a constant-rate
// timeline counted from the start of the file: a picture that starts late
// shows as its first frame repeated.
QList<QByteArray> GreyFrames(const QString& path, int width, int height, double fps) {
    // The output is raw 8-bit grey, one byte per pixel, at a constant `fps`, so frames are
    // duplicated or dropped to fill the timeline from the file's start. The rate is printed with
    // up to ten significant digits.
    const ProgramRun run = Ffmpeg(
        {QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
         QStringLiteral("-vf"), QStringLiteral("scale=%1:%2,format=gray").arg(width).arg(height),
         QStringLiteral("-vsync"), QStringLiteral("cfr"), QStringLiteral("-r"),
         QString::number(fps, 'g', 10), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-")});
    QList<QByteArray> frames;
    // One frame's byte count, computed in qsizetype; for example, 16x16 gives 256 bytes.
    const qsizetype size = qsizetype(width) * height;
    // A trailing partial frame is left out, because a chunk is only taken while it fits whole.
    for (qsizetype at = 0; at + size <= run.output.size(); at += size)
        frames << run.output.mid(at, size);
    return frames;
}

QSize FrameSize(const QString& path) {
    const QStringList size =
        Probe(path, QStringLiteral("stream=width,height"), QStringLiteral("v:0"))
            .split(QLatin1Char(','));
    // Anything but exactly two values, such as an empty probe, gives an invalid QSize.
    return size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize();
}

// Averages `count` bytes starting at `from`, `step` apart. Step 1 walks a row, and step = width
// walks down a column. Each byte is read through quint8 so that values above 127 are not taken as
// negative chars.
double Mean(const QByteArray& pixels, int from, int count, int step) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(pixels.at(from + i * step));
    return sum / count;
}

// The lit part of a frame: rows and columns whose mean stands above black.
QRect LitArea(const QByteArray& frame, int width, int height) {
    // A row or column counts as lit when its mean exceeds 60. The area runs from the first lit one
    // to the last, and unlit rows or columns between them are still included.
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < height; ++y)
        if (Mean(frame, y * width, width, 1) > 60) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    for (int x = 0; x < width; ++x)
        if (Mean(frame, x, height, width) > 60) {
            left = left < 0 ? x : left;
            right = x;
        }
    // QRect built from two corners includes both, so a 270-column band from x = 185 gives right()
    // = 454 and width() 270. No lit row or column gives a null QRect.
    return top < 0 || left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Compares frame by frame up to the shorter list and byte by byte within each frame. Nothing
// compared gives 0, and identical pixels give 99. Otherwise the result is 10·log10(255²·N/Σd²);
// for example, a mean squared difference of 25 gives about 34.2 dB.
double Psnr(const QList<QByteArray>& a, const QList<QByteArray>& b) {
    double squares = 0;
    qint64 count = 0;
    for (qsizetype f = 0; f < std::min(a.size(), b.size()); ++f)
        for (qsizetype i = 0; i < a.at(f).size(); ++i) {
            const double d = double(quint8(a.at(f).at(i))) - double(quint8(b.at(f).at(i)));
            squares += d * d;
            ++count;
        }
    return count == 0 ? 0 : squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * count / squares);
}

// Every measured sound is resampled to 8 kHz mono 16-bit before windows are taken.
constexpr int kSoundRate = 8000; // the sound is measured at this rate
// 40 samples at 8 kHz give 5 ms windows, or 200 windows per second.
constexpr int kWindow = 40;      // in 5 ms windows

// The loudness of the sound in 5 ms windows, on a timeline counted from the
// start of the file, as every player hears it (an encoder's start included).
QList<double> Loudness(const QString& path) {
    // aresample with async=1 and first_pts=0 lines the sound up from time 0, so a late start shows
    // as leading silence rather than being lost.
    const ProgramRun run = Ffmpeg(
        {QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
         QStringLiteral("-af"), QStringLiteral("aresample=%1:async=1:first_pts=0").arg(kSoundRate),
         QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le"),
         QStringLiteral("-")});
    const auto* samples = reinterpret_cast<const qint16*>(run.output.constData());
    const qsizetype count = run.output.size() / 2;
    QList<double> windows;
    // Each window's RMS is taken over its 40 samples, and a trailing partial window is dropped;
    // for example, two seconds give 400 windows.
    for (qsizetype at = 0; at + kWindow <= count; at += kWindow) {
        double sum = 0;
        for (int i = 0; i < kWindow; ++i)
            sum += double(samples[at + i]) * samples[at + i];
        windows << std::sqrt(sum / kWindow);
    }
    return windows;
}

// When the first frame brighter than mid-grey appears in [from, to) seconds; -1 if none.
double FlashTime(const QList<QByteArray>& frames, double fps, double from, double to) {
    // The search starts at frame ceil(from·fps) and stops before to·fps; for example, at 25 fps
    // and [0.5, 1.5) it looks at frames 13 to 37. The whole frame's mean is compared with 128, and
    // the first hit returns its frame index divided by fps.
    for (qsizetype i = qsizetype(std::ceil(from * fps)); i < frames.size() && i < to * fps; ++i)
        if (Mean(frames.at(i), 0, int(frames.at(i).size()), 1) > 128)
            return double(i) / fps;
    return -1;
}

// When the tone first falls silent in [from, to) seconds, against its
// loudness in the half second before `from`; -1 if it never does.
double HoleTime(const QList<double>& loudness, double from, double to) {
    // With 8000/40, there are 200 windows per second, and `first` is the window at `from`; for
    // example, 0.5 s gives window 100.
    const double perSecond = double(kSoundRate) / kWindow;
    const auto first = qsizetype(from * perSecond);
    // The reference is the 100 windows (half a second) just before `first`, clipped at the start
    // of the sound.
    QList<double> before = loudness.mid(std::max<qsizetype>(0, first - qsizetype(perSecond / 2)),
                                        qsizetype(perSecond / 2));
    // No windows before `from`, for example when `from` lies past the end of the sound, means no
    // reference and so no hole.
    if (before.isEmpty())
        return -1;
    std::sort(before.begin(), before.end());
    // The median of the reference windows stands for the tone's level, so a single odd window does
    // not move it.
    const double tone = before.at(before.size() / 2);
    // The first window below a quarter of that level marks the hole, returned in seconds.
    for (qsizetype i = first; i < loudness.size() && i < to * perSecond; ++i)
        if (loudness.at(i) < 0.25 * tone)
            return double(i) / perSecond;
    return -1;
}

// A clap: a black picture with a 100 ms white flash at 1 s and a tone with a
// 100 ms hole at the same moment, two seconds long.
struct ClapClip {
    // The file name inside the temporary directory; its extension chooses the container ffmpeg
    // writes.
    const char* name;
    int fps;
    // The tone's sample rate in the source, which must be one the chosen audio codec accepts.
    int sampleRate;
    // Codec options for ffmpeg, split on spaces.
    const char* codecs;
};

const ClapClip kClaps[] = {
    {"voice recorder 8 kHz.asf", 15, 8000, "-c:v msmpeg4 -c:a wmav2 -ac 1"},
    {"web 22 kHz.flv", 25, 22050, "-c:v flv -c:a libmp3lame"},
    {"camera 44 kHz.avi", 25, 44100, "-c:v mpeg4 -c:a libmp3lame"},
    {"phone 48 kHz.mp4", 30, 48000, "-c:v mpeg4 -c:a aac"},
    {"studio 96 kHz.mov", 24, 96000, "-c:v mpeg4 -c:a pcm_s16le"},
};

// Shared by the picture's flash and the sound's hole, so the two should meet in every source.
constexpr double kFlashAt = 1.0;

// The option string a join of the claps gets, and which the conversions are
// told so that they encode the picture for it, and the sound (MP3 at a rate
// and channel count of the join's own).
const QString kHintedJoin =
    QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame "
                   "-lameopts vbr=2:q=6 -channels 2 -srate 44100 -vf scale=160:120");

} // namespace

// initTestCase makes the clap sources, measures their flash and hole, and runs both conversions
// into intermediates. Later slots read those files and m_sourceFlash and m_sourceHole, and they
// depend on that setup having succeeded.
class TestEncoderFidelity final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void encoderPaddingIsFfmpegs_data();
    void encoderPaddingIsFfmpegs();
    void picturesKeepTheirShape_data();
    void picturesKeepTheirShape();
    void turnedPictureStandsUprightWithoutATag();
    void wovenFieldsAreMadeWhole_data();
    void wovenFieldsAreMadeWhole();
    void intermediatesAreTimeExact_data();
    void intermediatesAreTimeExact();
    void joinsKeepEveryClapInPlace_data();
    void joinsKeepEveryClapInPlace();
    void hintedJoinsCopyPicturesAndKeepClaps_data();
    void hintedJoinsCopyPicturesAndKeepClaps();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Output of the plain conversion of clap `i`, which is made in initTestCase and joined by
    // later tests.
    QString intermediate(int i) const { return path(QStringLiteral("clap %1.avi").arg(i)); }
    // Made by a conversion told a join's options, whose video codec it names.
    QString hinted(int i, const QString& codec = QStringLiteral("mpeg4")) const {
        // The default codec matches the mpeg4 named in kHintedJoin, so these files come from
        // initTestCase. Other codecs get their own names and are made on demand.
        return path(QStringLiteral("hinted %1 clap %2.avi").arg(codec).arg(i));
    }
    // Runs ffmpeg with -y so reruns overwrite, followed by the lavfi inputs, the options and the
    // output path. Both strings are split on spaces, so the filter graphs use escaped commas and
    // no spaces. On failure, `error` gets the file name and ffmpeg's error text.
    bool make(const QString& name, const QString& lavfi, const QString& options,
              QString* error) const {
        const ProgramRun run = Ffmpeg(
            QStringList{QStringLiteral("-y")} + lavfi.split(QLatin1Char(' '), Qt::SkipEmptyParts) +
            options.split(QLatin1Char(' '), Qt::SkipEmptyParts) + QStringList{path(name)});
        if (!run.ok)
            *error = name + QStringLiteral(": ") + QString::fromUtf8(run.error);
        return run.ok;
    }

    // The claps, intermediates and outputs all live here for the life of the test object.
    QTemporaryDir m_dir;
    // Where each clap's flash and hole fall in its source, in seconds.
    QList<double> m_sourceFlash;
    // Indexed as kClaps; both lists are filled in initTestCase before anything else reads them.
    QList<double> m_sourceHole;
};

void TestEncoderFidelity::initTestCase() {
    QVERIFY(QFile::exists(EncoderPath()));
    QVERIFY(m_dir.isValid());
    QString error;
    for (const ClapClip& clap : kClaps) {
        // A black 160x120 picture at the clip's rate, with a white fill enabled for t in [1,
        // 1.099]. For example, at 25 fps that lights frames 25, 26 and 27 (1.00, 1.04 and 1.08 s)
        // and leaves the frame at 1.10 s black.
        const QString video =
            QStringLiteral("-f lavfi -i color=c=black:s=160x120:r=%1:d=2,drawbox=w=iw:h=ih:"
                           "color=white:t=fill:enable=between(t\\,%2\\,%2+0.099)")
                .arg(clap.fps)
                .arg(kFlashAt);
        // The tone is silent for t in [1, 1.1] and otherwise a sine of amplitude 0.5. Its
        // frequency is 300 + 100 per clap already made, giving 300 to 700 Hz across the five
        // claps.
        const QString sound = QStringLiteral(" -f lavfi -i aevalsrc=if(between(t\\,%1\\,%1+0.1)\\,"
                                             "0\\,0.5*sin(2*PI*%2*t)):s=%3:d=2")
                                  .arg(kFlashAt)
                                  .arg(300 + 100 * m_sourceFlash.size())
                                  .arg(clap.sampleRate);
        QVERIFY2(make(QLatin1String(clap.name), video + sound, QLatin1String(clap.codecs), &error),
                 qPrintable(error));
        const QString source = path(QLatin1String(clap.name));
        // Each source's own flash and hole are measured, and these, not kFlashAt, are the
        // reference for every later check. The search covers 0.5 s to 1.5 s.
        m_sourceFlash << FlashTime(GreyFrames(source, 16, 16, clap.fps), clap.fps, 0.5, 1.5);
        m_sourceHole << HoleTime(Loudness(source), 0.5, 1.5);
        // Each measurement returns -1 when nothing was found, so both must be positive.
        QVERIFY2(m_sourceFlash.last() > 0 && m_sourceHole.last() > 0, clap.name);
    }
    // The conversion pass, as the program runs it.
    for (int i = 0; i < m_sourceFlash.size(); ++i) {
        // The conversion to a 30 fps, 160x120 intermediate, which the join tests take as their
        // pieces.
        const ProgramRun run =
            Encoder({path(QLatin1String(kClaps[i].name))}, intermediate(i),
                    QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=160:120"));
        QVERIFY2(run.ok, run.error.constData());
        // The same conversion, but with the join's options set in the environment and the output
        // going to hinted(i). Here 0 is passed for the parts.
        const ProgramRun told = RunProgram(
            EncoderPath(),
            QStringList{path(QLatin1String(kClaps[i].name)), QStringLiteral("-o"), hinted(i)} +
                QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=160:120")
                    .split(QLatin1Char(' ')),
            0, {QStringLiteral("CORVANE_JOIN_OPTIONS= ") + kHintedJoin});
        QVERIFY2(told.ok, told.error.constData());
        // The encoder must report on its output that it took the join options.
        QVERIFY2(told.output.contains("Join options: used"), told.output.constData());
    }
}

void TestEncoderFidelity::encoderPaddingIsFfmpegs_data() {
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<int>("sampleRate");
    // Only pairs for which SupportedSampleRate returns the asked rate become rows; the others are
    // skipped.
    for (const char* encoder : {"libmp3lame", "aac", "ac3", "mp2", "wmav2", "pcm_s16le"})
        for (int rate : {8000, 22050, 48000})
            if (encoder::SupportedSampleRate(encoder, rate) == rate)
                QTest::addRow("%s at %d Hz", encoder, rate) << QString::fromLatin1(encoder) << rate;
}

void TestEncoderFidelity::encoderPaddingIsFfmpegs() {
    // ffmpeg stamps an encoder's first packet that many samples before 0.
    QFETCH(QString, encoder);
    QFETCH(int, sampleRate);
    const ProgramRun run =
        Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=r=%1:d=0.3").arg(sampleRate), QStringLiteral("-c:a"), encoder,
                QStringLiteral("-f"), QStringLiteral("framecrc"), QStringLiteral("-")});
    QVERIFY2(run.ok, run.error.constData());
    // Starts at 1 so that a run printing no packet of stream 0 cannot pass as zero padding.
    long firstPts = 1;
    for (const QByteArray& line : run.output.split('\n'))
        if (line.startsWith("0,")) {
            // framecrc lines read "stream, dts, pts, duration, size, crc", so field 2 is the first
            // packet's pts in samples.
            firstPts = line.split(',').at(2).trimmed().toLong();
            break;
        }
    // The padding is that pts negated; for example, a first pts of -1105 means 1105 samples.
    QCOMPARE(-firstPts, encoder::EncoderPadding(encoder.toStdString(), sampleRate));
}

void TestEncoderFidelity::picturesKeepTheirShape_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("options");
    // The expected aspect is that of the lit area as displayed, and `fills` means no bars at all.
    QTest::addColumn<double>("aspect"); // of the picture, as shown
    QTest::addColumn<bool>("fills");

    // A grey picture, so the black bars stand out.
    QString error;
    // A grey well above LitArea's threshold, with the frame size appended by each call below.
    const QString grey = QStringLiteral("-f lavfi -i color=c=0x909090:r=25:d=1:s=");
    QVERIFY2(make(QStringLiteral("wide.mp4"), grey + QStringLiteral("320x180"),
                  QStringLiteral("-c:v mpeg4"), &error),
             qPrintable(error));
    QVERIFY2(make(QStringLiteral("four by three.avi"), grey + QStringLiteral("320x240"),
                  QStringLiteral("-c:v mpeg4"), &error),
             qPrintable(error));
    // A PAL DVD's 720x576 picture flagged 16:9: its pixels are wider than high.
    QVERIFY2(make(QStringLiteral("anamorphic.mpg"), grey + QStringLiteral("720x576"),
                  QStringLiteral("-c:v mpeg2video -aspect 16:9 -f vob"), &error),
             qPrintable(error));

    const QString conversion = QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=");
    QTest::newRow("16:9 into 640:480: letterboxed")
        << "wide.mp4" << conversion + "640:480" << 16.0 / 9 << false;
    QTest::newRow("4:3 into 1280:720: pillarboxed")
        << "four by three.avi" << conversion + "1280:720" << 4.0 / 3 << false;
    QTest::newRow("anamorphic 16:9 DVD into 1280:720: fills the frame")
        << "anamorphic.mpg" << conversion + "1280:720" << 16.0 / 9 << true;
    QTest::newRow("4:3 into 4:3 fills the frame")
        << "four by three.avi" << conversion + "640:480" << 4.0 / 3 << true;
    // A 4:3 picture in a frame shown at 16:9 should take 720·(4/3)/(16/9) = 540 of the 720
    // columns, leaving 90 on each side.
    QTest::newRow("4:3 into a 720:576 frame shown at 16:9: pillarboxed")
        << "four by three.avi"
        << "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=4000:aspect=16/9 -oac lavc "
           "-vf scale=720:576"
        << 4.0 / 3 << false;
}

void TestEncoderFidelity::picturesKeepTheirShape() {
    QFETCH(QString, clip);
    QFETCH(QString, options);
    QFETCH(double, aspect);
    QFETCH(bool, fills);
    const bool mpeg2 = options.contains(QLatin1String("mpeg2video"));
    // The data tag keeps each row's output in its own file, and MPEG-2 rows get .mpg.
    const QString output = path(QStringLiteral("shape %1").arg(QTest::currentDataTag()) +
                                (mpeg2 ? QStringLiteral(".mpg") : QStringLiteral(".avi")));
    const ProgramRun run = Encoder({path(clip)}, output, options);
    QVERIFY2(run.ok, run.error.constData());

    const QSize size = FrameSize(output);
    // The frame at the middle of the clip is measured, at the output's full size.
    const QList<QByteArray> frames = GreyFrames(output, size.width(), size.height(), 25);
    QVERIFY(!frames.isEmpty());
    const QRect lit = LitArea(frames.at(frames.size() / 2), size.width(), size.height());
    // The frame is shown at 16:9 when asked, else with square pixels.
    const double frameAspect = mpeg2 ? 16.0 / 9 : double(size.width()) / size.height();
    const double pixelAspect = frameAspect * size.height() / size.width();
    const double shown = lit.width() * pixelAspect / lit.height();
    const QString seen = QStringLiteral("lit %1x%2 at %3,%4 in %5x%6, shown %7")
                             .arg(lit.width())
                             .arg(lit.height())
                             .arg(lit.x())
                             .arg(lit.y())
                             .arg(size.width())
                             .arg(size.height())
                             .arg(shown);
    // Within 2 % of the row's aspect.
    QVERIFY2(qAbs(shown / aspect - 1) < 0.02, qPrintable(seen));
    if (fills) {
        // Filling means every row and column of the frame is lit.
        QVERIFY2(lit == QRect(0, 0, size.width(), size.height()), qPrintable(seen));
    } else {
        // Centred: the bars on either side differ by two pixels at most.
        const int left = lit.x(), right = size.width() - 1 - lit.right();
        const int top = lit.y(), bottom = size.height() - 1 - lit.bottom();
        QVERIFY2(qAbs(left - right) <= 2 && qAbs(top - bottom) <= 2, qPrintable(seen));
        // More than 8 pixels of bars in total on at least one axis, so a picture that merely
        // misses an edge does not count as boxed.
        QVERIFY2(left + right > 8 || top + bottom > 8, qPrintable(seen));
    }
}

void TestEncoderFidelity::turnedPictureStandsUprightWithoutATag() {
    // A phone held upright (scaled down from 1080x1920): the picture is
    // stored on its side, 480x270, with a display matrix that turns it back.
    // Upright it is grey with a white band along its top.
    QString error;
    // Drawn upright at 270x480 with a white band over its top 60 rows, then turned
    // counter-clockwise, so it is stored as 480x270 on its side.
    QVERIFY2(make(QStringLiteral("upright.mp4"),
                  QStringLiteral("-f lavfi -i color=c=0x909090:s=270x480:r=30:d=1,"
                                 "drawbox=h=60:w=iw:color=white:t=fill,transpose=cclock"),
                  QStringLiteral("-c:v mpeg4"), &error),
             qPrintable(error));
    // The stream is copied with a rotate tag added; the checks after it confirm the stored size
    // and that rotation side data is present.
    const ProgramRun tag =
        Ffmpeg({QStringLiteral("-y"), QStringLiteral("-i"), path(QStringLiteral("upright.mp4")),
                QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                QStringLiteral("rotate=270"), path(QStringLiteral("phone.mp4"))});
    QVERIFY2(tag.ok, tag.error.constData());
    const QString phone = path(QStringLiteral("phone.mp4"));
    QCOMPARE(FrameSize(phone), QSize(480, 270));
    QVERIFY(!Probe(phone, QStringLiteral("stream_side_data=rotation"), QStringLiteral("v:0"))
                 .isEmpty());

    // A conversion into an intermediate, and a join straight into MP4.
    const QString converted = path(QStringLiteral("phone converted.avi"));
    const QString joined = path(QStringLiteral("phone joined.mp4"));
    const ProgramRun conversion = Encoder(
        {phone}, converted, QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480"));
    QVERIFY2(conversion.ok, conversion.error.constData());
    const ProgramRun join =
        Encoder({phone}, joined,
                QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:autoaspect "
                               "-oac mp3lame -lameopts vbr=2:q=6 -vf scale=640:480"));
    QVERIFY2(join.ok, join.error.constData());

    for (const QString& output : {converted, joined}) {
        // Both outputs must have the 640x480 frame that was asked for.
        QCOMPARE(FrameSize(output), QSize(640, 480));
        // No display matrix: players show the picture as stored, which is upright.
        QCOMPARE(Probe(output, QStringLiteral("stream_side_data=rotation"), QStringLiteral("v:0")),
                 QString());
        const QList<QByteArray> frames = GreyFrames(output, 640, 480, 30);
        QVERIFY(!frames.isEmpty());
        const QByteArray& frame = frames.at(frames.size() / 2);
        const QRect lit = LitArea(frame, 640, 480);
        const QString seen = QStringLiteral("%1: lit %2x%3 at %4,%5")
                                 .arg(output)
                                 .arg(lit.width())
                                 .arg(lit.height())
                                 .arg(lit.x())
                                 .arg(lit.y());
        // Pillarboxed, centred, and the shape of the phone's picture within 2 %.
        QVERIFY2(qAbs(double(lit.width()) / lit.height() / (270.0 / 480) - 1) < 0.02,
                 qPrintable(seen));
        // Full height means all 480 rows are lit. With the 270:480 shape that is 270 columns,
        // leaving bars of 185 on each side, centred within two pixels.
        QVERIFY2(lit.height() == 480 && qAbs(lit.x() - (639 - lit.right())) <= 2, qPrintable(seen));
        // The white band is at the top: upright, not on its side or upside down.
        const int middle = lit.center().x();
        // Row 20 lies inside the band, which keeps the top 60 of 480 rows, and row 400 lies in the
        // grey. Each row is sampled over 100 pixels around the lit area's middle column.
        QVERIFY2(Mean(frame, 20 * 640 + middle - 50, 100, 1) > 200, qPrintable(seen));
        QVERIFY2(Mean(frame, 400 * 640 + middle - 50, 100, 1) < 180, qPrintable(seen));
    }
}

void TestEncoderFidelity::wovenFieldsAreMadeWhole_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("interlaced");

    // A camcorder's pan: two fields a fiftieth of a second apart woven into
    // each frame, top field first, as interlaced MPEG-2. Beside it the same
    // pan filmed whole, at 25 frames.
    QString error;
    // A 360-column window moving 600 pixels a second across a 720x288 test pattern at 50 fps, so
    // successive fiftieths differ by 12 columns.
    const QString pan = QStringLiteral(
        "-f lavfi -i testsrc2=s=720x288:r=50:d=1,crop=w=360:h=288:x=mod(t*600\\,360):y=0");
    // interleave_top weaves fields from pairs of 50 fps frames into 25 fps frames of unchanged
    // height. These are coded as interlaced MPEG-2 with the top field first.
    QVERIFY2(make(QStringLiteral("woven.mpg"), pan + QStringLiteral(",tinterlace=interleave_top"),
                  QStringLiteral("-c:v mpeg2video -q:v 2 -flags +ildct+ilme -top 1 -f vob"),
                  &error),
             qPrintable(error));
    // fps=25 keeps whole frames of the same pan, so this source has no woven fields.
    QVERIFY2(make(QStringLiteral("whole.mpg"), pan + QStringLiteral(",fps=25"),
                  QStringLiteral("-c:v mpeg2video -q:v 2 -f vob"), &error),
             qPrintable(error));
    QTest::newRow("interlaced: deinterlaced") << "woven.mpg" << true;
    QTest::newRow("progressive: untouched") << "whole.mpg" << false;
}

void TestEncoderFidelity::wovenFieldsAreMadeWhole() {
    QFETCH(QString, clip);
    QFETCH(bool, interlaced);
    const QString source = path(clip);
    // ffprobe gives "tt" for the woven clip and "progressive" for the whole one; this confirms the
    // sources before the encoder is judged.
    QCOMPARE(Probe(source, QStringLiteral("stream=field_order"), QStringLiteral("v:0")),
             interlaced ? QStringLiteral("tt") : QStringLiteral("progressive"));
    const QString output = path(clip + QStringLiteral(".avi"));
    // The same size and rate as the source, so output frames line up one for one with the
    // references.
    const ProgramRun run = Encoder(
        {source}, output, QStringLiteral("-oac mp3lame -ovc lavc -ofps 25 -vf scale=360:288"));
    QVERIFY2(run.ok, run.error.constData());

    // References: the source with its fields made whole by bwdif, and as it is.
    const QString deinterlaced = path(clip + QStringLiteral(" bwdif.avi"));
    // send_frame gives one frame per frame, not per field, so the reference stays at 25 fps. ffv1
    // keeps it lossless.
    const ProgramRun reference = Ffmpeg(
        {QStringLiteral("-y"), QStringLiteral("-i"), source, QStringLiteral("-vf"),
         QStringLiteral("bwdif=mode=send_frame:parity=tff:deint=all"), QStringLiteral("-c:v"),
         QStringLiteral("ffv1"), QStringLiteral("-an"), deinterlaced});
    QVERIFY2(reference.ok, reference.error.constData());
    const QList<QByteArray> out = GreyFrames(output, 360, 288, 25);
    const QList<QByteArray> whole = GreyFrames(deinterlaced, 360, 288, 25);
    const QList<QByteArray> asStored = GreyFrames(source, 360, 288, 25);
    QCOMPARE(out.size(), asStored.size());
    const double toWhole = Psnr(out, whole);
    const double toStored = Psnr(out, asStored);
    qInfo("%s: %.1f dB against the deinterlaced source, %.1f dB against the source as stored",
          qPrintable(clip), toWhole, toStored);
    // A woven source must come out near the deinterlaced reference, above 32 dB and at least 6 dB
    // closer to it than to the woven frames. A whole source must stay closest to itself.
    if (interlaced) {
        QVERIFY2(toWhole > 32 && toWhole > toStored + 6,
                 qPrintable(QStringLiteral("%1 dB, %2 dB").arg(toWhole).arg(toStored)));
    } else {
        QVERIFY2(toStored > 32 && toStored >= toWhole,
                 qPrintable(QStringLiteral("%1 dB, %2 dB").arg(toWhole).arg(toStored)));
    }
}

void TestEncoderFidelity::intermediatesAreTimeExact_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("forTheJoin"); // encoded as the join will want it
    // The first five rows check plain intermediates and the next five the hinted ones, all made in
    // initTestCase.
    for (int i = 0; i < int(std::size(kClaps)); ++i)
        QTest::newRow(kClaps[i].name) << i << false;
    for (int i = 0; i < int(std::size(kClaps)); ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1, for the join").arg(kClaps[i].name)))
            << i << true;
}

void TestEncoderFidelity::intermediatesAreTimeExact() {
    QFETCH(int, index);
    QFETCH(bool, forTheJoin);
    const QString output = forTheJoin ? hinted(index) : intermediate(index);
    // Frames 0, 1, 2, ...: none held at the start, no number skipped.
    const QStringList times =
        Probe(output, QStringLiteral("packet=pts"), QStringLiteral("v:0")).split(QLatin1Char('\n'));
    // Two seconds at 30 fps give about 60 packets, and 59 allows for one fewer.
    QVERIFY(times.size() >= 59);
    // Each packet's pts equals its index, so there is no hold at the start and no gap.
    for (qsizetype i = 0; i < times.size(); ++i)
        QVERIFY2(times.at(i).trimmed().toLongLong() == i,
                 qPrintable(times.mid(0, 8).join(QLatin1Char(' '))));

    const double frame = 1.0 / 30;
    // The flash fills the whole frame, so 16x16 grey frames at the intermediate's 30 fps are
    // enough to find it.
    const double flash = FlashTime(GreyFrames(output, 16, 16, 30), 30, 0.5, 1.5);
    const double hole = HoleTime(Loudness(output), 0.5, 1.5);
    const QString seen = QStringLiteral("flash %1 s (source %2 s), hole %3 s (source %4 s)")
                             .arg(flash)
                             .arg(m_sourceFlash.at(index))
                             .arg(hole)
                             .arg(m_sourceHole.at(index));
    qInfo("%s", qPrintable(seen));
    // One output frame is allowed; the 1e-6 keeps a difference of exactly one frame from failing
    // on rounding.
    QVERIFY2(qAbs(flash - m_sourceFlash.at(index)) <= frame + 1e-6, qPrintable(seen));
    QVERIFY2(qAbs(hole - m_sourceHole.at(index)) <= frame, qPrintable(seen));
}

void TestEncoderFidelity::joinsKeepEveryClapInPlace_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("parts");

    const QString mpeg4 =
        QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:autoaspect");
    // The MPEG-2 rows bring their own 352x288 scale; every other row gets 160x120 appended when
    // the encoder is run.
    const QString mpeg2 = QStringLiteral(
        "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=2000:aspect=4/3 -vf scale=352:288");
    QTest::newRow("AVI, MP3") << ".avi" << mpeg4 + " -oac mp3lame -lameopts vbr=2:q=6 -srate 44100"
                              << 1;
    QTest::newRow("AVI, MP3, in two parts")
        << ".avi" << mpeg4 + " -oac mp3lame -lameopts vbr=2:q=6 -srate 44100" << 2;
    QTest::newRow("MPEG program stream, MP2")
        << ".mpg" << mpeg2 + " -oac lavc -lavcopts acodec=mp2:abitrate=192 -srate 48000" << 1;
    QTest::newRow("VOB, AC-3") << ".vob"
                               << mpeg2 +
                                      " -oac lavc -lavcopts acodec=ac3:abitrate=192 -srate 48000"
                               << 1;
    QTest::newRow("MP4, AAC") << ".mp4"
                              << mpeg4 + " -oac lavc -lavcopts acodec=aac:abitrate=128 -srate 48000"
                              << 1;
    QTest::newRow("MP4, AAC, in two parts")
        << ".mp4" << mpeg4 + " -oac lavc -lavcopts acodec=aac:abitrate=128 -srate 48000" << 2;
    QTest::newRow("QuickTime, PCM") << ".mov" << mpeg4 + " -oac pcm -srate 48000" << 1;
    QTest::newRow("WMV, WMA") << ".wmv"
                              << "-ovc lavc -lavcopts vcodec=wmv2:vbitrate=800 -oac lavc -lavcopts "
                                 "acodec=wmav2:abitrate=128 -srate 44100"
                              << 1;
    QTest::newRow("FLV, MP3 at 22 kHz")
        << ".flv"
        << "-ovc lavc -lavcopts vcodec=flv:vbitrate=800 -oac mp3lame -lameopts cbr:br=64 "
           "-srate 22050"
        << 1;
}

void TestEncoderFidelity::joinsKeepEveryClapInPlace() {
    QFETCH(QString, extension);
    QFETCH(QString, options);
    QFETCH(int, parts);
    QStringList inputs;
    // Each piece's start in the join, in seconds, from the intermediates' frame counts at 30 fps.
    // For example, 60 frames each give starts of 0, 2, 4, 6, 8 and 10.
    QList<double> starts{0};
    for (int i = 0; i < int(std::size(kClaps)); ++i) {
        inputs << intermediate(i);
        const int frames =
            Probe(intermediate(i), QStringLiteral("stream=nb_frames"), QStringLiteral("v:0"))
                .toInt();
        starts << starts.last() + frames / 30.0;
    }
    const QString output = path(QStringLiteral("joined %1%2").arg(parts).arg(extension));
    const ProgramRun run = Encoder(inputs, output,
                                   options + (options.contains(QLatin1String("-vf"))
                                                  ? QString()
                                                  : QStringLiteral(" -vf scale=160:120")),
                                   parts);
    QVERIFY2(run.ok, run.error.constData());

    // Read back without a complaint.
    const ProgramRun check = Ffmpeg({QStringLiteral("-i"), output, QStringLiteral("-f"),
                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY2(check.ok, check.error.constData());
    QVERIFY2(check.error.trimmed().isEmpty(), check.error.constData());

    const QList<QByteArray> frames = GreyFrames(output, 16, 16, 30);
    const QList<double> loudness = Loudness(output);
    const double frame = 1.0 / 30;
    // Each clap is searched in [start + 0.5, start + 1.5) of its own piece. Its flash and hole,
    // measured from that start, must fall within a frame of where the source had them; a search
    // that finds nothing returns -1 and fails.
    for (int i = 0; i < int(std::size(kClaps)); ++i) {
        const double flash = FlashTime(frames, 30, starts.at(i) + 0.5, starts.at(i) + 1.5);
        const double hole = HoleTime(loudness, starts.at(i) + 0.5, starts.at(i) + 1.5);
        const QString seen =
            QStringLiteral(
                "%1: flash at %2 s, hole at %3 s into the piece; in the source %4 s, %5 s")
                .arg(QLatin1String(kClaps[i].name))
                .arg(flash - starts.at(i))
                .arg(hole - starts.at(i))
                .arg(m_sourceFlash.at(i))
                .arg(m_sourceHole.at(i));
        QVERIFY2(flash >= 0 && qAbs(flash - starts.at(i) - m_sourceFlash.at(i)) <= frame + 1e-6,
                 qPrintable(seen));
        QVERIFY2(hole >= 0 && qAbs(hole - starts.at(i) - m_sourceHole.at(i)) <= frame,
                 qPrintable(seen));
    }
}

void TestEncoderFidelity::hintedJoinsCopyPicturesAndKeepClaps_data() {
    // The listed indexes are joined from plain intermediates, and the rest from hinted ones.
    QTest::addColumn<QList<int>>("unmarked"); // pieces made without the hint
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("options"); // the join's, told to the conversions
    const QString wmv = QStringLiteral("-ovc lavc -lavcopts vcodec=wmv2:vbitrate=800 -oac lavc "
                                       "-lavcopts acodec=wmav2:abitrate=128 -srate 44100 "
                                       "-vf scale=160:120");
    // The MP4 join keeps kHintedJoin's picture settings and swaps its MP3 for AAC at 48 kHz. The
    // codec stays mpeg4, so it reuses the hinted pieces made for the AVI join.
    const QString mp4 =
        QString(kHintedJoin)
            .replace(QLatin1String("-oac mp3lame -lameopts vbr=2:q=6 -srate 44100"),
                     QLatin1String("-oac lavc -lavcopts acodec=aac:abitrate=128 -srate 48000"));
    QTest::newRow("every picture copied") << QList<int>{} << ".avi" << kHintedJoin;
    QTest::newRow("the first piece without the mark") << QList<int>{0} << ".avi" << kHintedJoin;
    QTest::newRow("a middle piece without the mark") << QList<int>{2} << ".avi" << kHintedJoin;
    QTest::newRow("the last two pieces without the mark")
        << QList<int>{3, 4} << ".avi" << kHintedJoin;
    QTest::newRow("MP4, AAC, a middle piece without the mark") << QList<int>{1} << ".mp4" << mp4;
    QTest::newRow("WMV, WMA, every picture copied") << QList<int>{} << ".wmv" << wmv;
}

void TestEncoderFidelity::hintedJoinsCopyPicturesAndKeepClaps() {
    QFETCH(QList<int>, unmarked);
    QFETCH(QString, extension);
    QFETCH(QString, options);
    const int count = int(std::size(kClaps));
    // Intermediates made for this join's picture settings (the MP4 join's
    // are the AVI join's), once.
    const QString codec =
        options.section(QLatin1String("vcodec="), 1).section(QLatin1Char(':'), 0, 0);
    for (int i = 0; i < count; ++i) {
        // Hinted pieces are made once per codec and reused by later rows; the mpeg4 ones already
        // come from initTestCase.
        if (QFile::exists(hinted(i, codec)))
            continue;
        const ProgramRun told =
            RunProgram(EncoderPath(),
                       QStringList{path(QLatin1String(kClaps[i].name)), QStringLiteral("-o"),
                                   hinted(i, codec)} +
                           QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=160:120")
                               .split(QLatin1Char(' ')),
                       0, {QStringLiteral("CORVANE_JOIN_OPTIONS= ") + options});
        // Each conversion must succeed and report that it used the join options.
        QVERIFY2(told.ok && told.output.contains("Join options: used"), told.error.constData());
    }
    QStringList inputs;
    QStringList plainInputs;
    // Piece starts in frames, summed from each chosen input's packet count, so a piece's packets
    // can be cut out of the join.
    QList<int> starts{0}; // in frames
    for (int i = 0; i < count; ++i) {
        inputs << (unmarked.contains(i) ? intermediate(i) : hinted(i, codec));
        plainInputs << intermediate(i);
        starts << starts.last() + int(PacketChecksums(inputs.last()).size());
    }
    // The plain join, of intermediates made without the hint, to match.
    const QString plain = path(QStringLiteral("plain join") + extension);
    // The same join of plain intermediates is the yardstick for length, sound and look.
    const ProgramRun plainRun = Encoder(plainInputs, plain, options);
    QVERIFY2(plainRun.ok, plainRun.error.constData());
    const QString output = path(QStringLiteral("hinted join") + extension);
    const ProgramRun run = Encoder(inputs, output, options);
    QVERIFY2(run.ok, run.error.constData());
    // With every picture copied, MP3 made for the join is copied as well.
    const bool soundCopied = unmarked.isEmpty() && options.contains(QLatin1String("mp3lame"));
    QVERIFY2(run.output.contains(QStringLiteral("Copying the picture of %1 of %2 inputs%3\n")
                                     .arg(count - unmarked.size())
                                     .arg(count)
                                     .arg(soundCopied ? " and their sound" : "")
                                     .toUtf8()),
             run.output.constData());
    const ProgramRun check = Ffmpeg({QStringLiteral("-i"), output, QStringLiteral("-f"),
                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY2(check.ok && check.error.trimmed().isEmpty(), check.error.constData());

    // As long as the plain join, frame for frame and in its sound.
    const QStringList packets = PacketChecksums(output);
    // The join must have as many packets as the plain join and as the inputs together.
    QCOMPARE(packets.size(), PacketChecksums(plain).size());
    QCOMPARE(packets.size(), qsizetype(starts.last()));
    const QList<QByteArray> frames = GreyFrames(output, 16, 16, 30);
    const QList<QByteArray> plainFrames = GreyFrames(plain, 16, 16, 30);
    QCOMPARE(frames.size(), plainFrames.size());
    const QList<double> loudness = Loudness(output);
    const double frame = 1.0 / 30;
    // Windows are turned back into seconds; for example, 400 windows × 40 / 8000 = 2 s.
    const double soundSeconds = double(loudness.size()) * kWindow / kSoundRate;
    const double plainSoundSeconds = double(Loudness(plain).size()) * kWindow / kSoundRate;
    QVERIFY2(
        qAbs(soundSeconds - plainSoundSeconds) <= frame,
        qPrintable(
            QStringLiteral("sound %1 s, plain %2 s").arg(soundSeconds).arg(plainSoundSeconds)));
    // Pieces encoded here look as the plain join's.
    const double psnr = Psnr(frames, plainFrames);
    // Pieces that were re-encoded must look like the plain join's, at 30 dB or better over every
    // frame.
    QVERIFY2(psnr >= 30, qPrintable(QString::number(psnr)));

    // For a hinted piece, the join's packets from its start through its count must equal the
    // intermediate's own packets.
    for (int i = 0; i < count; ++i) {
        // A marked piece's picture is the intermediate's, packet for packet.
        if (!unmarked.contains(i))
            QVERIFY2(packets.mid(starts.at(i), starts.at(i + 1) - starts.at(i)) ==
                         PacketChecksums(inputs.at(i)),
                     kClaps[i].name);
        // The piece's start in seconds is its frame count at 30 fps; for example, 120 frames start
        // at 4 s.
        const double start = starts.at(i) * frame;
        const double flash = FlashTime(frames, 30, start + 0.5, start + 1.5);
        const double hole = HoleTime(loudness, start + 0.5, start + 1.5);
        const QString seen =
            QStringLiteral(
                "%1: flash at %2 s, hole at %3 s into the piece; in the source %4 s, %5 s")
                .arg(QLatin1String(kClaps[i].name))
                .arg(flash - start)
                .arg(hole - start)
                .arg(m_sourceFlash.at(i))
                .arg(m_sourceHole.at(i));
        QVERIFY2(flash >= 0 && qAbs(flash - start - m_sourceFlash.at(i)) <= frame + 1e-6,
                 qPrintable(seen));
        QVERIFY2(hole >= 0 && qAbs(hole - start - m_sourceHole.at(i)) <= frame, qPrintable(seen));
    }
}

QTEST_GUILESS_MAIN(TestEncoderFidelity)
#include "test_encoderFidelity.moc"
