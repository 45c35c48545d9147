// Runs the built encoder the way Corvane does: a conversion of each clip into
// an intermediate, then joins of the intermediates with the option strings
// the program builds, and checks every output with libmediainfo. Jobs run as
// one ffmpeg run and cut into parts run at once (forced for these short clips).

#include "core/base/iniFile.h"
#include "core/engine/optionBuilder.h"
#include "core/profiles/encodingChoices.h"
#include "encoder/ffmpegCommand.h"
#include "encoder/partedPlan.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include "tests/support/programRun.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QTest>

#include <csignal>
#include <deque>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Every run in this file starts this one executable from the build's application folder, and
// initTestCase checks that it exists before any test relies on it.
QString EncoderPath() {
    return TestAppDir::buildAppDir() + QStringLiteral("asapi.dll");
}

// The program splits its option string at blanks, dropping empty pieces.
QStringList SplitOptions(const QString& options) {
    // Each option constant begins with a blank, and kExample4 has three blanks after "pcm", yet
    // neither produces an empty argument. A string ending in "-srate " therefore leaves "-srate"
    // as the last argument, with no value after it.
    return options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Holds the result of one encoder process. exitCode stays -1 after a timeout or a crash, so the
// tests' checks for 0 and for 1 both reject such a run.
struct EncoderRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray error;
};

// How many parts the encoder cuts a job into; 0 leaves it its own choice.
void SetParts(QProcess* process, int parts) {
    // A count of zero or less sets no environment at all, so the child inherits the parent's
    // environment and the variable is absent rather than set to 0.
    if (parts <= 0)
        return;
    // Starting from the system environment keeps PATH and every other variable. Inserting into an
    // empty environment would give the child this one variable only.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_ENCODER_PARTS"), QString::number(parts));
    process->setProcessEnvironment(environment);
}

// Runs one encoder and waits for it for at most two minutes. On a timeout the process is killed
// and reaped, and the result keeps exitCode -1 with empty output and error, because nothing is
// read.
EncoderRun RunEncoder(const QStringList& args, int parts = 0) {
    QProcess process;
    SetParts(&process, parts);
    process.start(EncoderPath(), args);
    EncoderRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 whatever code Qt reports, so a test expecting exit code 1 cannot pass on a
    // crash.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    return run;
}

// Runs the encoder once per argument list, two at a time (the machine has two
// cores), each cut into as many parts as `parts` says, and returns the runs in order.
QList<EncoderRun> RunEncoders(const QList<QStringList>& argLists, const QList<int>& parts) {
    // runs is sized up front so that each result lands at its own list's index, whatever order the
    // processes finish in. parts must be at least as long as argLists, because parts.at(next) is
    // read for every start.
    QList<EncoderRun> runs(argLists.size());
    // Holds up to two started processes in start order, each paired with its index, and the loop
    // always waits on the front one.
    std::deque<std::pair<qsizetype, std::unique_ptr<QProcess>>> running;
    qsizetype next = 0;
    // The queue is refilled before each wait. With five lists: start 0 and 1, wait on 0, start 2,
    // wait on 1, start 3, and so on. At most two processes run at any time.
    while (next < argLists.size() || !running.empty()) {
        while (running.size() < 2 && next < argLists.size()) {
            auto process = std::make_unique<QProcess>();
            SetParts(process.get(), parts.at(next));
            process->start(EncoderPath(), argLists.at(next));
            running.emplace_back(next++, std::move(process));
        }
        // Moving the pair out of the front gives this iteration ownership of the process. The
        // unique_ptr then destroys it only after it has been reaped and read.
        auto [index, process] = std::move(running.front());
        running.pop_front();
        EncoderRun& run = runs[index];
        // A timeout or a crash leaves this run's exitCode at -1. A process that timed out is
        // killed here.
        if (process->waitForFinished(120000) && process->exitStatus() == QProcess::NormalExit)
            run.exitCode = process->exitCode();
        else
            process->kill();
        // Reaps the process on both paths before its output is read. After a normal finish this
        // wait returns at once.
        process->waitForFinished();
        run.output = process->readAllStandardOutput();
        run.error = process->readAllStandardError();
    }
    return runs;
}

// The position in every status line, read the way the program reads a chunk:
// the text after the first "Pos:" up to the first "s", as a number.
QList<double> StatusPositions(const QByteArray& output) {
    // Splitting on both CR and LF matters because status lines end in a bare carriage return. The
    // empty piece between a CR and an LF has no "Pos:" and is skipped.
    QList<double> positions;
    const QStringList lines =
        QString::fromUtf8(output).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines) {
        const qsizetype pos = line.indexOf(QLatin1String("Pos:"));
        if (pos < 0)
            continue;
        // For "Pos:  12.3s   370f", rest is "  12.3s   370f". The first 's' is at index 6, so "
        // 12.3" is trimmed and read as 12.3.
        const QString rest = line.mid(pos + 4);
        const qsizetype s = rest.indexOf(QLatin1Char('s'));
        bool ok = false;
        const double value = rest.left(s < 0 ? 0 : s).trimmed().toDouble(&ok);
        if (ok)
            positions << value;
    }
    return positions;
}

// Gives false when /proc/<pid>/stat cannot be opened, which covers a process that has ended and
// been reaped. The name in parentheses may itself contain blanks or ')', so the state is taken two
// characters past the last ')'. In "42 (ffmpeg) S 1 ..." that character is 'S'.
bool ProcessRuns(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // A zombie has ended; only its parent's bookkeeping remains.
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

// Linux offers no direct listing of a process group, so every numeric /proc entry is scanned.
// Entries that vanish between the listing and the open are skipped.
QList<pid_t> LivingProcessesInGroup(pid_t group) {
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the last ") " in "42 (ffmpeg) S 7 42 ..." are S, 7 and 42, so index 2
        // is the process group. Zombies are left out, so a killed child whose parent has not yet
        // reaped it does not count as living.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // After the name: state, parent, process group.
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toInt() == group)
            found << pid;
    }
    return found;
}

QList<pid_t> ChildrenOf(pid_t pid) {
    // The task whose id equals the pid is the main thread. Its children file lists the direct
    // children that thread started, separated by blanks. A file that cannot be read gives an empty
    // list.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<pid_t> children;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& piece : file.readAll().split(' '))
            if (!piece.trimmed().isEmpty())
                children << piece.trimmed().toInt();
    return children;
}

// Whether one of the process's children is ffmpeg at work (not a probe).
bool EncodesNow(pid_t pid) {
    for (const pid_t child : ChildrenOf(pid)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        // The kernel's command name must equal "ffmpeg" exactly, so a child named "ffprobe" does
        // not count.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ffmpeg")
            return true;
    }
    return false;
}

// What libmediainfo calls the container of each output type.
QString ContainerOfType(const QString& type) {
    // Types are compared in lower case, so "MP4" and "mp4" map alike. Any type not listed falls
    // back to AVI, including the "avi" default that shippedProfilesWriteTheirContainer passes when
    // a profile has no Type.
    const QString t = type.toLower();
    if (t == QLatin1String("mpg") || t == QLatin1String("mpeg") || t == QLatin1String("vob"))
        return QStringLiteral("MPEG-PS");
    if (t == QLatin1String("mp4") || t == QLatin1String("mov"))
        return QStringLiteral("MPEG-4");
    if (t == QLatin1String("wmv") || t == QLatin1String("asf"))
        return QStringLiteral("Windows Media");
    if (t == QLatin1String("flv"))
        return QStringLiteral("Flash Video");
    return QStringLiteral("AVI");
}

// These option strings use the program's own syntax. They are reused by the join rows, the status
// test, the output-over-input test, the failure rows and the parts test, so changing one changes
// what several tests expect.
const char* const kExample1 =
    " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect -oac mp3lame -lameopts "
    "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100";
const char* const kExample2 =
    " -ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=4000:mbd=2:aspect=16/9 -oac lavc -lavcopts "
    "acodec=mp2:abitrate=128 -channels 2 -vf scale=720:576 -srate 48000";
const char* const kExample3 =
    " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect -oac mp3lame -lameopts "
    "abr:br=192 -channels 2 -vf scale=320:240 -srate 44100";
// Asks for PCM sound in mono. The failure rows expect this audio to be refused for .mp4, while the
// .mov join row expects it to be accepted.
const char* const kExample4 =
    " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:aspect=4/3 -oac pcm   -channels 1 -vf "
    "scale=640:480 -srate 44100";

} // namespace

// QtTest runs these slots in declaration order, each _data function just before its test.
// initTestCase makes the intermediates every later test reads, and join_data starts all joins
// before join() inspects any of them.
class TestEncoderRuns final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void join_data();
    void join();
    void statusLinesRiseToTheOutputLength_data();
    void statusLinesRiseToTheOutputLength();
    void killedRunLeavesNoProcess_data();
    void killedRunLeavesNoProcess();
    void failures_data();
    void failures();
    void outputOverAnInputIsRefused();
    void shippedProfilesWriteTheirContainer();
    void partsFitTogetherFrameForFrame_data();
    void partsFitTogetherFrameForFrame();

private:
    // Pairs a file name inside m_dir with the ClipSpec that is passed to MakeClip for it.
    struct NamedClip {
        const char* name;
        ClipSpec spec;
    };
    // Makes the clips in the test's folder and returns their paths; on a
    // failure fills *error and stops.
    QStringList makeClips(std::initializer_list<NamedClip> clips, QString* error) const {
        QStringList paths;
        for (const NamedClip& clip : clips) {
            paths << m_dir.filePath(QLatin1String(clip.name));
            if (!MakeClip(paths.last(), clip.spec, error))
                return paths;
        }
        return paths;
    }
    QString clip(int i) const { return m_clips.at(i); }
    // The two conversions of one clip get distinct names: clip 2 gives "2.avi" and "2 in
    // parts.avi". intermediates() and the other tests use only the one-run files.
    QString intermediate(int i, int parts = 1) const {
        return m_dir.filePath(parts == 1 ? QStringLiteral("%1.avi").arg(i)
                                         : QStringLiteral("%1 in parts.avi").arg(i));
    }
    QStringList intermediates(int count) const;
    double intermediatesSeconds(int count) const;
    void checkJoin(const QString& output, int inputs);

    // The number in a join's output name ("joined 3.avi") is its row's place.
    static qsizetype rowIndex(const QString& output) {
        return QFileInfo(output).completeBaseName().section(QLatin1Char(' '), 1).toInt();
    }

    // Holds every clip, intermediate and output, except the killed-run outputs, and is removed
    // with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QStringList m_clips;
    // Filled by join_data and indexed by the number in each row's output name.
    QList<EncoderRun> m_joinRuns;
};

void TestEncoderRuns::initTestCase() {
    // Without the built encoder every test would fail for the same reason; stopping here makes
    // that the only failure.
    QVERIFY(QFile::exists(EncoderPath()));
    QVERIFY(m_dir.isValid());
    // Different sizes, rates, sample rates, channel counts and containers; one without sound.
    QString error;
    // The order fixes the indices that conversion_data's rows and intermediate(i) use: 0 is the
    // AVI clip and 3 the WMV clip without sound.
    m_clips = makeClips({{"one clip.avi", {320, 240, 25, 1.0, true, 44100, 2}},
                         {"two.mp4", {176, 144, 15, 1.0, true, 48000, 1}},
                         {"three.mpg", {352, 288, 30, 1.0, true, 48000, 2}},
                         {"four.wmv", {160, 120, 25, 1.0, false, 44100, 2}}},
                        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The conversion pass, as the program runs it: one input, the intermediate, 30 fps, the frame
    // size; in one run (the joins' inputs) and cut into three parts.
    QList<QStringList> conversions;
    QList<int> parts;
    // Queues eight conversions, each clip once in one run and once in three parts. parts receives
    // 1 or 3 in step with conversions, as RunEncoders requires.
    for (int inParts : {1, 3})
        for (int i = 0; i < m_clips.size(); ++i) {
            conversions << QStringList{clip(i), QStringLiteral("-o"), intermediate(i, inParts)} +
                               SplitOptions(QStringLiteral(
                                   " -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480"));
            parts << inParts;
        }
    // A failed conversion fails initTestCase, which aborts every later test, since those tests
    // read these files.
    for (const EncoderRun& run : RunEncoders(conversions, parts))
        QVERIFY2(run.exitCode == 0, run.error.constData());
}

QStringList TestEncoderRuns::intermediates(int count) const {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << intermediate(i);
    return paths;
}

double TestEncoderRuns::intermediatesSeconds(int count) const {
    double seconds = 0;
    // Four one-second clips give about 4 s, which is the length a join of them should have.
    for (int i = 0; i < count; ++i)
        seconds += ReadMediaFacts(intermediate(i)).durationMs / 1000.0;
    return seconds;
}

void TestEncoderRuns::conversion_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("parts");
    for (int parts : {1, 3}) {
        const char* way = parts == 1 ? "one run" : "three parts";
        QTest::addRow("avi, 25 fps, 44100 Hz stereo, %s", way) << 0 << parts;
        QTest::addRow("mp4, 15 fps, 48000 Hz mono, %s", way) << 1 << parts;
        QTest::addRow("mpg, 30 fps, 48000 Hz stereo, %s", way) << 2 << parts;
        QTest::addRow("wmv without sound, %s", way) << 3 << parts;
    }
}

void TestEncoderRuns::conversion() {
    QFETCH(int, index);
    QFETCH(int, parts);
    // The duration is compared with the source clip's own length, so a conversion may lose or add
    // at most 100 ms.
    const MediaFacts source = ReadMediaFacts(clip(index));
    const MediaFacts facts = ReadMediaFacts(intermediate(index, parts));
    QCOMPARE(facts.format, QStringLiteral("AVI"));
    QCOMPARE(facts.videoFormat, QStringLiteral("MPEG-4 Visual"));
    // Every row, the WMV without sound included, expects an MPEG Audio track, so the conversion
    // must produce sound even where the source has none.
    QCOMPARE(facts.audioFormat, QStringLiteral("MPEG Audio"));
    QCOMPARE(facts.width, 640);
    QCOMPARE(facts.height, 480);
    QCOMPARE(facts.frameRate, 30.0);
    QVERIFY2(qAbs(facts.durationMs - source.durationMs) <= 100,
             qPrintable(
                 QStringLiteral("%1 ms from %2 ms").arg(facts.durationMs).arg(source.durationMs)));
    QVERIFY2(qAbs(facts.videoDurationMs - facts.audioDurationMs) <= 100,
             qPrintable(QStringLiteral("video %1 ms, audio %2 ms")
                            .arg(facts.videoDurationMs)
                            .arg(facts.audioDurationMs)));
}

void TestEncoderRuns::checkJoin(const QString& output, int inputs) {
    const MediaFacts facts = ReadMediaFacts(output);
    const double expected = intermediatesSeconds(inputs);
    // The tolerance grows with the number of inputs at 0.1 s each: 0.4 s for the four-input joins
    // and 0.2 s for the two-input profile joins.
    QVERIFY2(qAbs(facts.durationMs / 1000.0 - expected) <= 0.1 * inputs,
             qPrintable(QStringLiteral("%1: %2 s, inputs %3 s")
                            .arg(QFileInfo(output).fileName())
                            .arg(facts.durationMs / 1000.0)
                            .arg(expected)));
    QVERIFY2(qAbs(facts.videoDurationMs - facts.audioDurationMs) <= 100,
             qPrintable(QStringLiteral("%1: video %2 ms, audio %3 ms")
                            .arg(QFileInfo(output).fileName())
                            .arg(facts.videoDurationMs)
                            .arg(facts.audioDurationMs)));
}

void TestEncoderRuns::join_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("videoFormat");
    QTest::addColumn<QString>("audioFormat");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");

    // Every row's join runs here, two at a time; each row then checks its output.
    // Cut into two parts unless the row says one run.
    QList<QStringList> joins;
    QList<int> parts;
    // Each output is numbered by the count of rows added so far, so row n writes "joined n<ext>"
    // and its run sits at index n of m_joinRuns, which rowIndex relies on. The lambda returns the
    // row so that callers can stream the remaining columns after the output.
    auto row = [&](const char* name, const QString& options, const QString& extension,
                   int inParts = 2) -> QTestData& {
        const QString output =
            m_dir.filePath(QStringLiteral("joined %1").arg(joins.size()) + extension);
        // Every join takes all four one-run intermediates, in order.
        joins << intermediates(4) + QStringList{QStringLiteral("-o"), output} +
                     SplitOptions(options);
        parts << inParts;
        return QTest::newRow(name) << output;
    };
    const QString avi = QStringLiteral("AVI");
    const QString ps = QStringLiteral("MPEG-PS");
    const QString mpeg4 = QStringLiteral("MPEG-4 Visual");
    const QString mpegAudio = QStringLiteral("MPEG Audio");
    // The four option strings of the option builder's worked examples.
    row("MPEG-4, MP3 VBR, .avi", kExample1, ".avi")
        << avi << mpeg4 << mpegAudio << 640 << 480 << 44100 << 2;
    row("MPEG-2, MP2, 16/9, .mpg", kExample2, ".mpg")
        << ps << "MPEG Video" << mpegAudio << 720 << 576 << 48000 << 2;
    row("MPEG-4, MP3 ABR, 320:240, .avi", kExample3, ".avi")
        << avi << mpeg4 << mpegAudio << 320 << 240 << 44100 << 2;
    row("MPEG-4, PCM mono, 4/3, .avi", kExample4, ".avi")
        << avi << mpeg4 << "PCM" << 640 << 480 << 44100 << 1;
    row("MPEG-4, MP3 VBR, .avi, one run", kExample1, ".avi", 1)
        << avi << mpeg4 << mpegAudio << 640 << 480 << 44100 << 2;
    row("MPEG-2, MP2, 16/9, .mpg, one run", kExample2, ".mpg", 1)
        << ps << "MPEG Video" << mpegAudio << 720 << 576 << 48000 << 2;
    row("MPEG-4, MP3 ABR, 320:240, .avi, one run", kExample3, ".avi", 1)
        << avi << mpeg4 << mpegAudio << 320 << 240 << 44100 << 2;
    row("MPEG-4, PCM mono, 4/3, .avi, one run", kExample4, ".avi", 1)
        << avi << mpeg4 << "PCM" << 640 << 480 << 44100 << 1;
    // Every output type, each with codecs that its container holds.
    row(".mpeg", kExample2, ".mpeg") << ps << "MPEG Video" << mpegAudio << 720 << 576 << 48000 << 2;
    row(".vob", kExample2, ".vob") << ps << "MPEG Video" << mpegAudio << 720 << 576 << 48000 << 2;
    row(".mp4", kExample1, ".mp4") << "MPEG-4" << mpeg4 << mpegAudio << 640 << 480 << 44100 << 2;
    row(".mp4, H.264, AAC",
        " -ovc lavc -lavcopts vcodec=libx264:vbitrate=800:mbd=2:autoaspect -oac lavc "
        "-lavcopts acodec=aac:abitrate=128 -channels 2 -vf scale=320:240 -srate 48000",
        ".mp4")
        << "MPEG-4"
        << "AVC"
        << "AAC" << 320 << 240 << 48000 << 2;
    row(".mov, PCM", kExample4, ".mov") << "MPEG-4" << mpeg4 << "PCM" << 640 << 480 << 44100 << 1;
    row(".wmv",
        " -ovc lavc -lavcopts vcodec=wmv2:vbitrate=1000:mbd=2:autoaspect -oac lavc "
        "-lavcopts acodec=wmav2:abitrate=128 -channels 2 -vf scale=320:240 -srate 44100",
        ".wmv")
        << "Windows Media"
        << "WMV2"
        << "WMA" << 320 << 240 << 44100 << 2;
    row(".asf", kExample3, ".asf")
        << "Windows Media" << mpeg4 << mpegAudio << 320 << 240 << 44100 << 2;
    row(".flv",
        " -ovc lavc -lavcopts vcodec=flv:vbitrate=800:mbd=2:autoaspect -oac mp3lame "
        "-lameopts cbr:br=128 -channels 2 -vf scale=320:240 -srate 22050",
        ".flv")
        << "Flash Video"
        << "Sorenson Spark" << mpegAudio << 320 << 240 << 22050 << 2;
    // A ".mkv" output is expected to come out as AVI, so this row pins down the container the
    // encoder picks for an extension it has no rule for.
    row("another extension gives AVI", kExample3, ".mkv")
        << avi << mpeg4 << mpegAudio << 320 << 240 << 44100 << 2;
    // After splitting, "-srate" is the last argument and has no value. The expected 44100 Hz must
    // then come from the inputs.
    row("sample rate left empty keeps the source's",
        " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect -oac mp3lame "
        "-lameopts vbr=2:q=6 -channels 2 -vf scale=640:480 -srate ",
        ".avi")
        << avi << mpeg4 << mpegAudio << 640 << 480 << 44100 << 2;

    // All eighteen joins run here, two at a time, before the first join row executes, so join()
    // only reads results that are already complete.
    m_joinRuns = RunEncoders(joins, parts);
}

void TestEncoderRuns::join() {
    QFETCH(QString, output);
    QFETCH(QString, container);
    QFETCH(QString, videoFormat);
    QFETCH(QString, audioFormat);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);

    // The run is found by the number in the output name, which matches its place in m_joinRuns.
    const EncoderRun& run = m_joinRuns.at(rowIndex(output));
    QVERIFY2(run.exitCode == 0, run.error.constData());
    const MediaFacts facts = ReadMediaFacts(output);
    QCOMPARE(facts.format, container);
    QCOMPARE(facts.videoFormat, videoFormat);
    QCOMPARE(facts.audioFormat, audioFormat);
    QCOMPARE(facts.width, width);
    QCOMPARE(facts.height, height);
    QCOMPARE(facts.frameRate, 30.0);
    QCOMPARE(facts.sampleRate, sampleRate);
    QCOMPARE(facts.channels, channels);
    checkJoin(output, 4);
    QFile::remove(output);
}

void TestEncoderRuns::statusLinesRiseToTheOutputLength_data() {
    QTest::addColumn<int>("parts");
    QTest::newRow("one run") << 1;
    QTest::newRow("three parts") << 3;
}

void TestEncoderRuns::statusLinesRiseToTheOutputLength() {
    QFETCH(int, parts);
    // Both rows write to the same output name.
    const QString output = m_dir.filePath(QStringLiteral("status.avi"));
    const EncoderRun run = RunEncoder(intermediates(4) + QStringList{QStringLiteral("-o"), output} +
                                          SplitOptions(QLatin1String(kExample1)),
                                      parts);
    QVERIFY2(run.exitCode == 0, run.error.constData());

    // Before the encoding moves, a banner that names the inputs and the output
    // (the opening status lines at 0.0 s may come between its lines).
    const QString text = QString::fromUtf8(run.output);
    // The first "Pos:" must be preceded by some text, so its index has to be greater than zero.
    QVERIFY(text.indexOf(QLatin1String("Pos:")) > 0);
    const qsizetype firstStatus =
        text.indexOf(QRegularExpression(QStringLiteral("Pos: *(0\\.[1-9]|[1-9])")));
    QVERIFY(firstStatus > 0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(text.left(firstStatus).contains(intermediate(i)));
    QVERIFY(text.left(firstStatus).contains(output));
    // Each status line ends in a carriage return, as MEncoder's do.
    QVERIFY(QRegularExpression(QStringLiteral("Pos: *\\d+\\.\\ds +\\d+f [^\\r\\n]*\\r"))
                .match(text)
                .hasMatch());

    const QList<double> positions = StatusPositions(run.output);
    // At least two positions are needed for the rising check below to compare anything.
    QVERIFY2(positions.size() >= 2, text.toUtf8().constData());
    // Positions may repeat but may never go back, whether the run is whole or cut into parts.
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY(positions.at(i) >= positions.at(i - 1));
    const double length = ReadMediaFacts(output).durationMs / 1000.0;
    // The last position must lie within 0.4 s of the output's real length. A run cut into parts
    // must therefore report positions over the whole output, not per part.
    QVERIFY2(
        qAbs(positions.last() - length) <= 0.4,
        qPrintable(
            QStringLiteral("last position %1 s, output %2 s").arg(positions.last()).arg(length)));
    QFile::remove(output);
}

void TestEncoderRuns::killedRunLeavesNoProcess_data() {
    QTest::addColumn<bool>("wholeGroup");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("joinOptions"); // told to a conversion
    QTest::addColumn<bool>("aPieceCopied");   // a join that copies a picture made for it
    // H.264 is never cut into parts; MPEG-4 is, here into two.
    const QString oneRun = QStringLiteral(" -ovc lavc -lavcopts vcodec=libx264:vbitrate=4000 "
                                          "-oac mp3lame -vf scale=1280:720");
    const QString inParts = QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=4000:mbd=2 "
                                           "-oac mp3lame -vf scale=1280:720");
    // These conversion options go with the row that hands inParts to the encoder through
    // CORVANE_JOIN_OPTIONS.
    const QString conversion =
        QStringLiteral(" -oac mp3lame -ovc lavc -ofps 30 -vf scale=1280:720");
    // A parts value of 0 leaves the number of parts to the encoder.
    QTest::newRow("the program kills the process group") << true << oneRun << 0 << "" << false;
    QTest::newRow("only the encoder is killed") << false << oneRun << 0 << "" << false;
    QTest::newRow("the group is killed while parts run") << true << inParts << 2 << "" << false;
    QTest::newRow("only the encoder is killed while parts run")
        << false << inParts << 2 << "" << false;
    QTest::newRow("the group is killed while a conversion encodes for its join, in parts")
        << true << conversion << 2 << inParts << false;
    QTest::newRow("the group is killed while a join copies a picture and encodes the rest")
        << true << inParts << 0 << "" << true;
}

void TestEncoderRuns::killedRunLeavesNoProcess() {
    QFETCH(bool, wholeGroup);
    QFETCH(QString, options);
    QFETCH(int, parts);
    QFETCH(QString, joinOptions);
    QFETCH(bool, aPieceCopied);
    // Long enough that ffmpeg is surely still at work when the kill comes.
    const QString source = m_dir.filePath(QStringLiteral("long.mp4"));
    // The 60-second clip is made once; later rows reuse the file, which stays in m_dir.
    if (!QFile::exists(source)) {
        QString error;
        QVERIFY2(MakeClip(source, {160, 120, 25, 60.0, true, 44100, 2}, &error), qPrintable(error));
    }
    QStringList inputs{source};
    if (aPieceCopied) {
        // A short intermediate made for this join goes first; the long clip
        // has no mark, so the join encodes its picture while it copies the other.
        const QString clip = m_dir.filePath(QStringLiteral("short for the join.mp4"));
        const QString made = m_dir.filePath(QStringLiteral("made for the join.avi"));
        QString error;
        QVERIFY2(MakeClip(clip, {320, 240, 30, 1.0, true, 44100, 2}, &error), qPrintable(error));
        // The conversion runs with the row's options as its join options. Its exit code is
        // checked, so a failure here ends the row before any kill happens.
        QProcess conversion;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_JOIN_OPTIONS"), options);
        conversion.setProcessEnvironment(environment);
        conversion.start(
            EncoderPath(),
            QStringList{clip, QStringLiteral("-o"), made} +
                SplitOptions(QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=1280:720")));
        QVERIFY(conversion.waitForFinished(120000) && conversion.exitCode() == 0);
        // Prepending makes the made intermediate piece 1 of 2, which the "Copying the picture of 1
        // of 2" wait below expects.
        inputs.prepend(made);
    }
    // A folder of its own, so the leftover check sees only what this run wrote.
    QTemporaryDir outputFolder;
    QVERIFY(outputFolder.isValid());
    const QString output = outputFolder.filePath(QStringLiteral("killed.avi"));

    QProcess encoder;
    // Its own process group, as the program starts it.
    encoder.setChildProcessModifier([] { setpgid(0, 0); });
    SetParts(&encoder, parts);
    if (!joinOptions.isEmpty()) {
        // SetParts may already have set an environment holding the part count, and building on it
        // keeps that variable. An empty environment means none was set, so the system environment
        // is used.
        QProcessEnvironment environment = encoder.processEnvironment().isEmpty()
                                              ? QProcessEnvironment::systemEnvironment()
                                              : encoder.processEnvironment();
        environment.insert(QStringLiteral("CORVANE_JOIN_OPTIONS"), joinOptions);
        encoder.setProcessEnvironment(environment);
    }
    encoder.start(EncoderPath(),
                  inputs + QStringList{QStringLiteral("-o"), output} + SplitOptions(options));
    QVERIFY(encoder.waitForStarted());
    const pid_t pid = pid_t(encoder.processId());
    QByteArray seen;
    // Waits until a status line has appeared and the encoder has at least one child. seen
    // accumulates across retries, because each read drains the output buffered so far.
    QTRY_VERIFY_WITH_TIMEOUT((seen += encoder.readAllStandardOutput()).contains("Pos:") &&
                                 !ChildrenOf(pid).isEmpty(),
                             20000);
    // The run under test is the one the row names.
    if (!joinOptions.isEmpty())
        QVERIFY2(seen.contains("Join options: used"), seen.constData());
    if (aPieceCopied)
        QTRY_VERIFY_WITH_TIMEOUT(
            (seen += encoder.readAllStandardOutput()).contains("Copying the picture of 1 of 2"),
            20000);
    // In these rows the encoder's child may at first be a probe, so the kill waits until an ffmpeg
    // child is encoding.
    if (!joinOptions.isEmpty() || aPieceCopied)
        QTRY_VERIFY_WITH_TIMEOUT(EncodesNow(pid), 20000);
    // The children are read before the kill, because afterwards the encoder's /proc entry is gone.
    const QList<pid_t> children = ChildrenOf(pid);

    ::kill(wholeGroup ? -pid : pid, SIGKILL);
    QVERIFY(encoder.waitForFinished(10000));
    // Each child seen before the kill must, within ten seconds, either disappear or become a
    // zombie.
    for (const pid_t child : children)
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(child), 10000);
    // Also covers deeper descendants that kept the group id, which ChildrenOf never listed.
    QTRY_VERIFY_WITH_TIMEOUT(LivingProcessesInGroup(pid).isEmpty(), 10000);
    // Parts in progress had no names; at most the output ffmpeg began remains.
    const QStringList left =
        QDir(outputFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("killed.avi")},
             qPrintable(left.join(QLatin1String(", "))));
    // With parts or a copied piece, nothing may remain at all, not even killed.avi.
    if (parts > 1 || aPieceCopied)
        QVERIFY(left.isEmpty());
}

void TestEncoderRuns::failures_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("messageParts");
    QTest::addColumn<int>("parts");

    const QString conversion = QStringLiteral(" -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
    // An input column naming a file means that file in m_dir; an empty column means the one-run
    // intermediate 0, as failures() resolves it.
    QTest::newRow("missing input") << "no such clip.avi" << conversion << ".avi"
                                   << QStringList{QStringLiteral("no such clip.avi")} << 0;
    QTest::newRow("a text file as input")
        << "notes.txt" << conversion << ".avi"
        << QStringList{QStringLiteral("notes.txt"), QStringLiteral("Cannot read input")} << 0;
    // Both codec-and-container mismatches are tried with the encoder's own choice of parts (0) and
    // with two parts.
    for (int parts : {0, 2}) {
        const char* way = parts ? ", in parts" : "";
        QTest::addRow("PCM into .mp4%s", way)
            << "" << kExample4 << ".mp4"
            << QStringList{QStringLiteral("pcm"), QStringLiteral("MP4")} << parts;
        QTest::addRow("MPEG-4 into .flv%s", way)
            << "" << kExample1 << ".flv"
            << QStringList{QStringLiteral("mpeg4"), QStringLiteral("FLV")} << parts;
    }
    QTest::newRow("an unknown option") << "" << conversion + QStringLiteral(" -nosound") << ".avi"
                                       << QStringList{QStringLiteral("-nosound")} << 0;
    QTest::newRow("an unknown codec")
        << "" << QStringLiteral(" -ovc lavc -lavcopts vcodec=nosuchcodec -oac pcm") << ".avi"
        << QStringList{QStringLiteral("nosuchcodec")} << 0;
    QTest::newRow("a bitrate that is no number")
        << "" << QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=fast -oac pcm")
        << ".avi" << QStringList{QStringLiteral("vbitrate"), QStringLiteral("fast")} << 0;
    QTest::newRow("an empty frame size") << "" << QStringLiteral(" -ovc lavc -oac pcm -vf scale=:")
                                         << ".avi" << QStringList{QStringLiteral("scale")} << 0;
}

void TestEncoderRuns::failures() {
    QFETCH(QString, input);
    QFETCH(QString, options);
    QFETCH(QString, extension);
    QFETCH(QStringList, messageParts);
    QFETCH(int, parts);

    QString inputPath = intermediate(0);
    // The text file is written afresh each time; it is closed when the block ends, before the
    // encoder opens it.
    if (input == QLatin1String("notes.txt")) {
        inputPath = m_dir.filePath(input);
        QFile text(inputPath);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("These are notes, not a video.\n");
    } else if (!input.isEmpty()) {
        inputPath = m_dir.filePath(input);
    }
    const QString output = m_dir.filePath(QStringLiteral("failed") + extension);
    const EncoderRun run = RunEncoder(
        QStringList{inputPath, QStringLiteral("-o"), output} + SplitOptions(options), parts);

    // Exactly 1 is required: a crash or a timeout yields -1 from RunEncoder and fails here.
    QCOMPARE(run.exitCode, 1);
    const QString message = QString::fromUtf8(run.error).trimmed();
    // After trimming, the message must be a single line that holds every piece the row lists, such
    // as both "pcm" and "MP4" for PCM into .mp4.
    QVERIFY2(!message.isEmpty() && !message.contains(QLatin1Char('\n')), run.error.constData());
    for (const QString& part : messageParts)
        QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY(!QFile::exists(output));
    // No hidden ".corvane*" entry may be left anywhere in m_dir, whether from this run or an
    // earlier one.
    QVERIFY(QDir(m_dir.path())
                .entryList({QStringLiteral(".corvane*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
}

void TestEncoderRuns::outputOverAnInputIsRefused() {
    // Writing the output over an input would destroy the input as it is read.
    const QString path = m_dir.filePath(QStringLiteral("precious.avi"));
    // A copy of intermediate 1 serves as the input to protect, so the real intermediate is
    // unaffected whatever the encoder does.
    QVERIFY(QFile::copy(intermediate(1), path));
    const qint64 size = QFileInfo(path).size();
    // The same path is both the second input and the output.
    const EncoderRun run =
        RunEncoder(QStringList{intermediate(0), path, QStringLiteral("-o"), path} +
                   SplitOptions(QLatin1String(kExample1)));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.error.contains("also an input"), run.error.constData());
    // An unchanged size and a file that still reads as MPEG-4 Visual show the input was not
    // written to.
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(ReadMediaFacts(path).videoFormat, QStringLiteral("MPEG-4 Visual"));
}

void TestEncoderRuns::shippedProfilesWriteTheirContainer() {
    const QDir profiles(TestAppDir::buildAppDir() + QStringLiteral("Profiles"));
    const QStringList names =
        profiles.entryList({QStringLiteral("*.bpf")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("No shipped profiles in the build's application folder (Profiles/*.bpf) yet");
    // The program's own way from a profile to the join options; the joins run two at a time.
    QList<QStringList> joins;
    QStringList outputs;
    QStringList sizes;
    for (const QString& name : names) {
        const QString path = profiles.filePath(name);
        EncodingChoices choices;
        // loadProfile fills choices, including outputExt, which gives this join's output its
        // extension.
        QVERIFY(choices.loadProfile(path));
        const QString output =
            m_dir.filePath(QStringLiteral("profile %1").arg(outputs.size()) + choices.outputExt);
        outputs << output;
        // The expected size as a "width:height" string, compared below with the output's measured
        // size.
        sizes << GetVideoSizeValue(path, choices);
        joins << intermediates(2) + QStringList{QStringLiteral("-o"), output} +
                     SplitOptions(BuildEncoderOptions(path, choices));
    }
    // Every profile's join is cut into two parts.
    const QList<EncoderRun> runs = RunEncoders(joins, QList<int>(joins.size(), 2));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString context =
            names.at(i) + QStringLiteral(": ") + joins.at(i).join(QLatin1Char(' '));
        QVERIFY2(runs.at(i).exitCode == 0,
                 qPrintable(context + QStringLiteral(": ") + QString::fromUtf8(runs.at(i).error)));
        // The expected container comes from the profile's Main/Type key, read apart from
        // loadProfile, with "avi" when the key is missing.
        const QString type =
            IniFile(profiles.filePath(names.at(i)))
                .readString(QStringLiteral("Main"), QStringLiteral("Type"), QStringLiteral("avi"));
        const MediaFacts facts = ReadMediaFacts(outputs.at(i));
        QVERIFY2(facts.format == ContainerOfType(type),
                 qPrintable(context + QStringLiteral(": ") + facts.format));
        QCOMPARE(QStringLiteral("%1:%2").arg(facts.width).arg(facts.height), sizes.at(i));
        checkJoin(outputs.at(i), 2);
        QFile::remove(outputs.at(i));
    }
}

void TestEncoderRuns::partsFitTogetherFrameForFrame_data() {
    QTest::addColumn<QStringList>("clips");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("parts");

    // Long enough that later parts enter an input at a whole second.
    const QString conversion = QStringLiteral(" -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
    QString error;
    // paths follows this list's order: 0 is the MPEG stream, 1 the MP4, 2 the AVI, 3 the WMV and 4
    // the Matroska clip.
    const QStringList paths = makeClips({{"six seconds.mpg", {352, 288, 25, 6.0, true, 48000, 2}},
                                         {"six seconds.mp4", {176, 144, 15, 6.0, true, 44100, 1}},
                                         {"six seconds.avi", {320, 240, 25, 6.0, true, 44100, 2}},
                                         {"six seconds.wmv", {320, 240, 25, 6.0, true, 44100, 2}},
                                         {"six seconds.mkv", {320, 240, 30, 6.0, true, 48000, 2}}},
                                        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTest::newRow("MP4 at 15 fps, entered at a whole second")
        << QStringList{paths.at(1)} << conversion << 2;
    QTest::newRow("AVI at 25 fps: read from the start, then entered")
        << QStringList{paths.at(2)} << conversion << 3;
    QTest::newRow("WMV entered at a whole second") << QStringList{paths.at(3)} << conversion << 2;
    QTest::newRow("Matroska entered at a whole second")
        << QStringList{paths.at(4)} << conversion << 2;
    QTest::newRow("an MPEG stream starting late, read from its start")
        << QStringList{paths.at(0), paths.at(1)} << conversion << 3;
    QTest::newRow("four inputs cut near their starts")
        << intermediates(4) << QString::fromLatin1(kExample1) << 3;

    // Pieces that are deinterlaced, turned upright and fitted into the frame
    // give the same frames when cut.
    const QString woven = m_dir.filePath(QStringLiteral("six seconds woven.mpg"));
    const QString phone = m_dir.filePath(QStringLiteral("six seconds upright.mp4"));
    // Runs ffmpeg from PATH with only errors shown and -y to overwrite, so a repeated data run can
    // remake the files. Success needs a finish within a minute and exit code 0.
    auto ffmpeg = [](const QStringList& args) {
        QProcess process;
        process.start(
            QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                args);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    // A 50 fps test pattern woven into interlaced frames and stored as MPEG-2 with interlaced
    // coding, in a program stream.
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=s=352x288:r=50:d=6,tinterlace=interleave_top"),
                    QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-flags"),
                    QStringLiteral("+ildct+ilme"), QStringLiteral("-f"), QStringLiteral("vob"),
                    woven}));
    // ffmpeg keeps a rotation tag only when it copies the picture.
    const QString flat = m_dir.filePath(QStringLiteral("six seconds flat.mp4"));
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=s=320x180:r=30:d=6"), QStringLiteral("-c:v"),
                    QStringLiteral("mpeg4"), flat}));
    // phone holds the flat MPEG-4 picture unchanged; only the rotate=270 tag on its video stream
    // says it is turned.
    QVERIFY(ffmpeg({QStringLiteral("-i"), flat, QStringLiteral("-c"), QStringLiteral("copy"),
                    QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=270"), phone}));
    QTest::newRow("an interlaced MPEG-2 and a turned phone clip, fitted")
        << QStringList{woven, phone} << conversion << 3;
}

void TestEncoderRuns::partsFitTogetherFrameForFrame() {
    QFETCH(QStringList, clips);
    QFETCH(QString, options);
    QFETCH(int, parts);

    std::vector<std::string> paths;
    for (const QString& clip : clips)
        paths.push_back(clip.toStdString());
    const std::vector<encoder::InputFacts> inputs = encoder::ProbeInputs(paths);
    // The encoder's argument form: the input paths, then -o and the output, then the split
    // options. The /out paths serve only as names in the plans built below.
    std::vector<std::string> args = paths;
    for (const QString& option :
         QStringList{QStringLiteral("-o"), QStringLiteral("/out/j.avi")} + SplitOptions(options))
        args.push_back(option.toStdString());
    const encoder::FfmpegPlan plan =
        encoder::BuildFfmpegPlan(encoder::ParseArguments(args), inputs);
    // Every cut uses the same plan and the same probed inputs, with one part path per part, so the
    // one-part plan and the many-part plan differ only in how they are cut.
    auto cut = [&](int count) {
        return encoder::BuildPartedPlan(plan, inputs, "/out/j.avi",
                                        std::vector<std::string>(std::size_t(count), "/out/part"),
                                        "/out/sound", "/out/list");
    };

    // The uncut picture, read the way parts read it (without the sound, which
    // may shift a first frame that falls exactly between two output frames).
    const QStringList whole = PlannedPictureChecksums(cut(1).runs.front().args);
    // The plan's per-piece frame counts must add up to the frames the uncut run yields; pieces of
    // 180 and 90 frames, for example, must give 270 checksums.
    long frames = 0;
    for (const long piece : plan.pieceFrames)
        frames += piece;
    QVERIFY2(whole.size() == qsizetype(frames),
             qPrintable(whole.join(QLatin1Char('\n')).left(2000)));
    const encoder::PartedPlan parted = cut(parts);
    // A plan that stayed in one part would trivially equal the whole, so at least two parts are
    // required.
    QVERIFY(parted.parts() >= 2);
    QStringList pieced;
    // The checksums of all parts, concatenated in order, must equal the uncut list, so no frame is
    // lost, doubled or changed at a cut.
    for (std::size_t part = 0; part < parted.parts(); ++part)
        pieced += PlannedPictureChecksums(parted.runs[part].args);
    QCOMPARE(pieced, whole);
}

// Starts the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEncoderRuns)
#include "test_encoderRuns.moc"
