// Clips whose picture skips frames (a camera or screen recorder that drops
// frames under load stores no packet for them) keep their length through the
// built encoder (asapi.dll): the picture shows each kept frame until the next
// one, at the output rate, and the sound keeps its length beside it. Lengths
// and frames are measured in the decoded output, not read from its headers.

#include "encoder/ffmpegCommand.h"
#include "encoder/partedPlan.h"
#include "encoder/probe.h"
#include "tests/support/programRun.h"
#include "tests/support/testAppDir.h"

#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 30; // the output's frame
constexpr int kSoundRate = 8000;    // the sound is measured at this rate

QStringList Split(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A clip of `seconds` at 30 fps whose every frame is as bright as its number
// (luma 10 + 3 per frame, wrapping), so a frame shown too early or too late shows;
// with `dropped`, every third frame from the second on is left out, as a
// recorder drops them. A 440 Hz tone runs the whole length.
bool MakeClip(const QString& path, const QString& codecs, bool dropped, double seconds,
              QString* error) {
    QString picture = QStringLiteral("color=c=gray:s=320x240:r=30:d=%1,"
                                     "geq=lum='10+mod(N*3\\,240)':cb=128:cr=128")
                          .arg(seconds);
    if (dropped)
        picture += QStringLiteral(",select='not(eq(mod(n\\,3)\\,1))'");
    const ProgramRun run = Ffmpeg(
        QStringList{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), picture, QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100:d=%1").arg(seconds),
                    QStringLiteral("-fps_mode"), QStringLiteral("vfr")} +
        Split(codecs) + QStringList{path});
    if (!run.ok)
        *error = path + QStringLiteral(": ") + QString::fromUtf8(run.error);
    return run.ok;
}

// The frames a decoder gets from the picture.
int DecodedFrames(const QString& path) {
    const ProgramRun run =
        RunProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                    QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                    QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    return run.ok ? QString::fromUtf8(run.output).trimmed().remove(QLatin1Char(',')).toInt() : -1;
}

// How long the decoded sound lasts from the start of the file, as a player hears it.
double SoundSeconds(const QString& path) {
    const ProgramRun run = Ffmpeg(
        {QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
         QStringLiteral("-af"), QStringLiteral("aresample=%1:async=1:first_pts=0").arg(kSoundRate),
         QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le"),
         QStringLiteral("-")});
    return run.ok ? double(run.output.size() / 2) / kSoundRate : -1;
}

struct Picture {
    double time = 0;   // seconds
    double bright = 0; // mean luma
};

// Every decoded frame of the picture with its time and brightness, as the
// decoder gives them (no rate step that could move a frame).
QList<Picture> Pictures(const QString& path) {
    const ProgramRun run =
        Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                QStringLiteral("-vf"),
                QStringLiteral("signalstats,metadata=mode=print:key=lavfi."
                               "signalstats.YAVG:file=-"),
                QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    QList<Picture> pictures;
    for (const QByteArray& line : run.output.split('\n')) {
        const qsizetype time = line.indexOf("pts_time:");
        if (time >= 0)
            pictures.append({line.mid(time + 9).trimmed().toDouble(), -1});
        else if (line.startsWith("lavfi.signalstats.YAVG=") && !pictures.isEmpty())
            pictures.last().bright = line.mid(23).trimmed().toDouble();
    }
    return pictures;
}

// Output frames that are not at their place on the output rate's timeline
// or do not show the source frame of that moment: the last one that began by
// then, to the nearest output frame (a source whose picture starts a few
// milliseconds late, as Matroska, FLV and ASF files written with an audio
// encoder's delay do, has its frames moved to the nearest place, and the
// first frame fills the start). A frame is 3 levels from its neighbours.
QString Misplaced(const QList<Picture>& output, const QList<Picture>& source) {
    if (source.isEmpty())
        return QStringLiteral("no source frames");
    QStringList wrong;
    for (qsizetype k = 0; k < output.size(); ++k) {
        const double at = double(k) * kFrame;
        double expected = source.first().bright;
        for (const Picture& picture : source)
            if (picture.time <= at + kFrame / 2 + 1e-6)
                expected = picture.bright;
        if (qAbs(output.at(k).time - at) > 1e-3 || qAbs(output.at(k).bright - expected) > 1.5)
            wrong << QStringLiteral("%1 at %2 s: %3 for %4")
                         .arg(k)
                         .arg(output.at(k).time)
                         .arg(output.at(k).bright)
                         .arg(expected);
    }
    return wrong.join(QStringLiteral(", "));
}

const QString kConversion = QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240");
const QString kJoin = QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:autoaspect "
                                     "-oac mp3lame -lameopts vbr=2:q=6 -srate 44100 -ofps 30");

// Containers that store one packet per kept frame, each with its own time.
struct Source {
    const char* label;
    const char* name;
    const char* codecs;
    bool dropped;
};
const Source kSources[] = {
    {"AVI with dropped frames", "dropped.avi", "-c:v mpeg4 -q:v 2 -c:a libmp3lame", true},
    {"Matroska with dropped frames", "dropped.mkv", "-c:v mpeg4 -q:v 2 -c:a libmp3lame", true},
    {"FLV with dropped frames", "dropped.flv", "-c:v flv -q:v 2 -c:a libmp3lame", true},
    {"ASF with dropped frames", "dropped.asf", "-c:v wmv2 -q:v 2 -c:a wmav2", true},
    {"MP4 at a variable rate", "dropped.mp4", "-c:v libx264 -preset veryfast -qp 10 -c:a aac",
     true},
    {"AVI at a constant rate", "constant.avi", "-c:v mpeg4 -q:v 2 -c:a libmp3lame", false},
};

} // namespace

class TestDroppedFrames final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conversionKeepsLengthAndTiming_data();
    void conversionKeepsLengthAndTiming();
    void joinKeepsLength_data();
    void joinKeepsLength();
    void partsFitTogetherFrameForFrame();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestDroppedFrames::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")));
    for (const Source& source : kSources) {
        QString error;
        QVERIFY2(MakeClip(path(QString::fromLatin1(source.name)),
                          QString::fromLatin1(source.codecs), source.dropped, 2.0, &error),
                 qPrintable(error));
    }
}

void TestDroppedFrames::conversionKeepsLengthAndTiming_data() {
    QTest::addColumn<QString>("name");
    for (const Source& source : kSources)
        QTest::newRow(source.label) << QString::fromLatin1(source.name);
}

void TestDroppedFrames::conversionKeepsLengthAndTiming() {
    QFETCH(QString, name);
    const QString source = path(name);
    const QString output = path(name + QStringLiteral(" converted.avi"));
    const ProgramRun run =
        RunProgram(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll"),
                   QStringList{source, QStringLiteral("-o"), output} + Split(kConversion));
    QVERIFY2(run.ok, run.error.constData());

    const int frames = DecodedFrames(output);
    const double sound = SoundSeconds(output);
    const QString seen = QStringLiteral("%1 frames (%2 s), sound %3 s; source frames %4")
                             .arg(frames)
                             .arg(frames * kFrame)
                             .arg(sound)
                             .arg(DecodedFrames(source));
    qInfo("%s", qPrintable(seen));
    QVERIFY2(qAbs(frames * kFrame - 2.0) <= kFrame + 1e-6, qPrintable(seen));
    // The sound keeps its length beside the picture.
    QVERIFY2(qAbs(sound - frames * kFrame) <= kFrame, qPrintable(seen));
    // Each frame shows what the source shows at that moment: dropped frames
    // are filled by the one before, and nothing after them moves.
    const QString misplaced = Misplaced(Pictures(output), Pictures(source));
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
}

void TestDroppedFrames::joinKeepsLength_data() {
    QTest::addColumn<int>("parts");
    QTest::newRow("one run") << 1;
    QTest::newRow("two parts") << 2;
}

void TestDroppedFrames::joinKeepsLength() {
    QFETCH(int, parts);
    const QStringList inputs{path(QStringLiteral("dropped.avi")),
                             path(QStringLiteral("dropped.mkv")),
                             path(QStringLiteral("dropped.asf"))};
    const QString output = path(QStringLiteral("joined %1.avi").arg(parts));
    const ProgramRun run =
        RunProgram(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll"),
                   inputs + QStringList{QStringLiteral("-o"), output} + Split(kJoin), parts);
    QVERIFY2(run.ok, run.error.constData());
    const int frames = DecodedFrames(output);
    const double sound = SoundSeconds(output);
    const QString seen =
        QStringLiteral("%1 frames (%2 s), sound %3 s").arg(frames).arg(frames * kFrame).arg(sound);
    qInfo("%s", qPrintable(seen));
    // Each piece within a frame of its two seconds.
    QVERIFY2(qAbs(frames * kFrame - 6.0) <= 3 * kFrame + 1e-6, qPrintable(seen));
    QVERIFY2(qAbs(sound - frames * kFrame) <= kFrame, qPrintable(seen));
}

// Parts enter a long clip with dropped frames at a whole second and give the
// frames one run gives.
void TestDroppedFrames::partsFitTogetherFrameForFrame() {
    const QString clip = path(QStringLiteral("six seconds dropped.avi"));
    QString error;
    QVERIFY2(MakeClip(clip, QStringLiteral("-c:v mpeg4 -q:v 2 -c:a libmp3lame"), true, 6.0, &error),
             qPrintable(error));
    const std::vector<encoder::InputFacts> inputs = encoder::ProbeInputs({clip.toStdString()});
    std::vector<std::string> args{clip.toStdString(), "-o", "/out/j.avi"};
    for (const QString& option : Split(kConversion))
        args.push_back(option.toStdString());
    const encoder::FfmpegPlan plan =
        encoder::BuildFfmpegPlan(encoder::ParseArguments(args), inputs);
    auto cut = [&](int count) {
        return encoder::BuildPartedPlan(plan, inputs, "/out/j.avi",
                                        std::vector<std::string>(std::size_t(count), "/out/part"),
                                        "/out/sound", "/out/list");
    };
    const QStringList whole = PlannedPictureChecksums(cut(1).runs.front().args);
    QVERIFY2(qAbs(whole.size() - 180) <= 1, qPrintable(whole.join(QLatin1Char('\n')).left(2000)));
    const encoder::PartedPlan parted = cut(3);
    QCOMPARE(parted.parts(), std::size_t(3));
    QStringList pieced;
    for (std::size_t part = 0; part < parted.parts(); ++part)
        pieced += PlannedPictureChecksums(parted.runs[part].args);
    QCOMPARE(pieced, whole);
}

QTEST_GUILESS_MAIN(TestDroppedFrames)
#include "test_droppedFrames.moc"
