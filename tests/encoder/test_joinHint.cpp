// Encoding each picture once, as plans: when a conversion takes its join's
// options, what the join copies and what it still encodes, and when a
// conversion copies its input. Nothing is run.

#include "encoder/ffmpegCommand.h"
#include "encoder/fittingCopy.h"
#include "encoder/joinHint.h"
#include "encoder/options.h"
#include "encoder/piecedPlan.h"
#include "encoder/probe.h"
#include "encoder/soundCopy.h"

#include "tests/support/programRun.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace encoder;

namespace {

// Joins the arguments with single spaces so a test can look for a run of arguments as one
// substring; an empty list gives an empty string.
QString Joined(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    return list.join(QLatin1Char(' '));
}

// A conversion of one clip into the intermediate /t/0.avi: MPEG-4 picture through lavc, MP3 sound,
// 30 fps, 640x480, with no picture settings of its own. The hint rows below add the join's
// settings to it.
const QString kConversion =
    QStringLiteral("/in/clip.mp4 -o /t/0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
// The option string Corvane builds for the AVI profile.
const QString kJoinOptions = QStringLiteral(
    " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac mp3lame -lameopts "
    "vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100");

// An intermediate as the probe describes it: 640x480 MPEG-4 at 30 fps in
// AVI with MP3 sound, `seconds` long, from time 0; the sound in whole
// frames of 1152 samples, its last frame running on past the picture.
InputFacts Intermediate(const std::string& path, double seconds) {
    // Fields not set here keep the defaults InputFacts gives them. Spoil and the tests then move
    // single fields away from this baseline.
    InputFacts input;
    input.path = path;
    input.formatName = "avi";
    input.hasVideo = true;
    input.videoCodec = "mpeg4";
    input.width = 640;
    input.height = 480;
    input.frameRate = Rate{30, 1};
    input.videoTimeBase = Rate{1, 30};
    input.videoStart = 0;
    // Whole 30 fps frames: 1.5 s gives 45 packets, and videoDuration is worked back from that
    // count, so it is always a whole number of frames.
    input.videoPackets = std::lround(seconds * 30);
    input.videoDuration = double(input.videoPackets) / 30;
    input.fieldOrder = "progressive";
    input.hasAudio = true;
    input.audioCodec = "mp3";
    input.sampleRate = 44100;
    input.channels = 2;
    input.audioStart = 0;
    // The sound rounds up to whole 1152-sample frames. For 2 s that is ceil(88200 / 1152) =
    // ceil(76.56) = 77 frames, lasting 77 * 1152 / 44100 = 2.011 s, just past the 2 s of picture.
    input.audioPackets = long(std::ceil(seconds * 44100 / 1152));
    input.audioDuration = double(input.audioPackets) * 1152 / 44100;
    input.audioTimeBase = Rate{32, 1225}; // 1152/44100: a tick a frame
    return input;
}

// Makes a piece that a join or a conversion would take as it is differ in
// the one way `change` names (nothing for a name it does not know).
void Spoil(InputFacts& input, const QString& change) {
    // Each branch changes one field. "short sound" drops two MP3 frames and their length so that
    // count and duration still agree. "skips" makes the timed span half a second longer than the
    // frames cover, and "hole" adds one frame's time with no packet for it.
    if (change == QLatin1String("size"))
        input.width = 320;
    else if (change == QLatin1String("rate"))
        input.frameRate = Rate{25, 1};
    else if (change == QLatin1String("sar"))
        input.sarNum = 4, input.sarDen = 3;
    else if (change == QLatin1String("turned"))
        input.rotation = 90;
    else if (change == QLatin1String("interlaced"))
        input.fieldOrder = "tt";
    else if (change == QLatin1String("bframes"))
        input.reordersFrames = true;
    else if (change == QLatin1String("skips"))
        input.timedPictureSpan = input.videoDuration + 0.5;
    else if (change == QLatin1String("late"))
        input.videoStart = 0.5;
    else if (change == QLatin1String("hole"))
        input.videoDuration += 1.0 / 30;
    else if (change == QLatin1String("h264"))
        input.videoCodec = "h264";
    else if (change == QLatin1String("mp4"))
        input.formatName = "mov,mp4,m4a,3gp,3g2,mj2";
    else if (change == QLatin1String("aac"))
        input.audioCodec = "aac";
    else if (change == QLatin1String("silent"))
        input.hasAudio = false;
    else if (change == QLatin1String("48 kHz"))
        input.sampleRate = 48000;
    else if (change == QLatin1String("short sound"))
        input.audioPackets -= 2, input.audioDuration -= 2.0 * 1152 / 44100;
    else if (change == QLatin1String("sound late"))
        input.audioStart = 0.1;
    else if (change == QLatin1String("sound timed by samples"))
        input.audioTimeBase = Rate{1, 44100};
}

// The pieces are /t/0.avi, /t/1.avi, ... lasting 1, 1.5, 2, ... s. The differing lengths give each
// piece its own frame and sound counts in the expected lists.
std::vector<InputFacts> Intermediates(int count) {
    std::vector<InputFacts> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(Intermediate("/t/" + std::to_string(i) + ".avi", 1.0 + 0.5 * i));
    return inputs;
}

// Builds the join's command line: the input paths, then "-o", the output, then the options. Every
// options string here either starts with a space or is empty, so the tokens stay apart after the
// concatenation.
FfmpegPlan JoinPlan(const QString& options, const std::vector<InputFacts>& inputs,
                    const QString& output = QStringLiteral("/out/all.avi")) {
    QString line;
    for (const InputFacts& input : inputs)
        line += QString::fromStdString(input.path) + QLatin1Char(' ');
    return BuildFfmpegPlan(
        ParseArguments(SplitArgs(line + QStringLiteral("-o ") + output + options)), inputs);
}

// Three intermediates of 1, 1.5 and 2 s made for the join with `options`
// into `output`: each carries that join's marks, picture and sound, as a
// hinted conversion writes them.
std::vector<InputFacts> MadeForTheJoin(const QString& options, const QString& output) {
    // The marks and the encoder are read off a join plan built from these same unmarked inputs.
    // Each input is then stamped as a hinted conversion for that join would leave it.
    std::vector<InputFacts> inputs = Intermediates(3);
    const FfmpegPlan join = JoinPlan(options, inputs, output);
    for (InputFacts& input : inputs) {
        input.pictureMark = join.pictureMark;
        input.soundMark = join.soundMark;
        // The probe reports the codec under ProbedCodecName's name for the join's encoder, so the
        // stamped input matches what the join looks for.
        input.videoCodec = ProbedCodecName(join.videoEncoder);
    }
    return inputs;
}

// Turns the result into a QList so QCOMPARE can print and compare it against the QList<bool> data
// columns.
QList<bool> Listed(const std::vector<bool>& flags) {
    return QList<bool>(flags.begin(), flags.end());
}

} // namespace

// Each slot pair is a Qt data-driven test: the _data slot adds rows, and the slot of the same name
// runs once per row after QFETCH reads it. Every check looks at built plans and argument lists; no
// program is started.
class TestJoinHint final : public QObject {
    Q_OBJECT

private slots:
    void conversionTakesOnlyAHintItCanServe_data();
    void conversionTakesOnlyAHintItCanServe();
    void joinCopiesOnlyPicturesMadeForIt_data();
    void joinCopiesOnlyPicturesMadeForIt();
    void piecedJoinEncodesTheRestAndAllTheSound();
    void joinCopiesSoundMadeForIt_data();
    void joinCopiesSoundMadeForIt();
    void inputThatFitsIsCopied_data();
    void inputThatFitsIsCopied();
};

// A row names a conversion and a join's options as the hint. It expects either the encoder the
// hinted conversion picks, or, when the hint is refused, a phrase that whyNot must contain.
void TestJoinHint::conversionTakesOnlyAHintItCanServe_data() {
    QTest::addColumn<QString>("conversion");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("codec"); // empty: the hint is not used
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("soundForTheJoin"); // the join's MP3 settings, and marked so

    // The profile's own options, -srate 44100 included, so the conversion's MP3 can also be what
    // the join writes.
    QTest::newRow("the AVI profile") << kConversion << kJoinOptions << "mpeg4"
                                     << "" << true;
    // Without -srate the join's sound rate is not fixed, so the picture still follows the hint but
    // the sound stays as the plain conversion writes it.
    QTest::newRow("MP3 at the rate of whatever comes first: the intermediate's sound")
        << kConversion << QString(kJoinOptions).remove(QLatin1String(" -srate 44100")) << "mpeg4"
        << "" << false;
    QTest::newRow("WMV without a frame size: the join takes the intermediates'")
        << kConversion
        << " -ovc lavc -lavcopts vcodec=wmv2:vbitrate=800:aspect=4/3 -oac lavc -lavcopts "
           "acodec=wmav2:abitrate=128"
        << "wmv2"
        << "" << false;
    QTest::newRow("MS MPEG-4 V2 at the same rate")
        << kConversion << " -ovc lavc -lavcopts vcodec=msmpeg4v2:vbitrate=4000 -ofps 30 -oac pcm"
        << "msmpeg4v2"
        << "" << false;
    QTest::newRow("MPEG-2 never says it has no reordered frames")
        << kConversion << " -ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=4000 -oac lavc"
        << ""
        << "cannot be copied" << false;
    QTest::newRow("H.264 reorders its frames")
        << kConversion << " -ovc lavc -lavcopts vcodec=h264:vbitrate=1200 -oac mp3lame"
        << ""
        << "cannot be copied" << false;
    QTest::newRow("another frame size")
        << kConversion
        << QString(kJoinOptions).replace(QLatin1String("640:480"), QLatin1String("320:240")) << ""
        << "another frame size" << false;
    QTest::newRow("another frame rate")
        << kConversion << kJoinOptions + QStringLiteral(" -ofps 25") << ""
        << "another frame rate" << false;
    QTest::newRow("a copied picture") << kConversion << " -ovc copy -oac mp3lame"
                                      << ""
                                      << "settings of its own" << false;
    QTest::newRow("no -lavcopts") << kConversion << " -ovc lavc -oac mp3lame"
                                  << ""
                                  << "settings of its own" << false;
    QTest::newRow("empty") << kConversion << ""
                           << ""
                           << "settings of its own" << false;
    QTest::newRow("a malformed value")
        << kConversion << " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=fast -oac mp3lame"
        << ""
        << "do not parse" << false;
    QTest::newRow("an unknown option")
        << kConversion << " -ovc lavc -lavcopts vcodec=mpeg4 -oac mp3lame -fast"
        << ""
        << "do not parse" << false;
    QTest::newRow("a stray word") << kConversion
                                  << " -ovc lavc -lavcopts vcodec=mpeg4 -oac mp3lame stray.avi"
                                  << ""
                                  << "settings of its own" << false;
    // HintedConversion refuses a command that already names several inputs for one output.
    QTest::newRow("a join run is told it")
        << "/t/0.avi /t/1.avi -o /out/all.avi" + kJoinOptions << kJoinOptions << ""
        << "not a conversion" << false;
}

// Parses the conversion, asks HintedConversion to take the hint, and either checks the refusal's
// reason or compares three plans. The plans are the plain conversion, the hinted one, and a join
// of two intermediates built from the hint.
void TestJoinHint::conversionTakesOnlyAHintItCanServe() {
    QFETCH(QString, conversion);
    QFETCH(QString, hint);
    QFETCH(QString, codec);
    QFETCH(QString, reason);
    QFETCH(bool, soundForTheJoin);
    const EncoderOptions options = ParseArguments(SplitArgs(conversion));
    std::string whyNot;
    // whyNot is filled only when the hint is refused, and only then is it read.
    const std::optional<EncoderOptions> hinted =
        HintedConversion(options, hint.toStdString(), &whyNot);
    // An empty codec column means the row expects a refusal.
    QCOMPARE(hinted.has_value(), !codec.isEmpty());
    if (!hinted) {
        QVERIFY2(QString::fromStdString(whyNot).contains(reason), whyNot.c_str());
        return;
    }
    // A 2 s source stands in for the clip. Plain and hinted plans are built from the same facts so
    // that only the options differ between them.
    const std::vector<InputFacts> source{Intermediate("/in/clip.mp4", 2.0)};
    const FfmpegPlan plain = BuildFfmpegPlan(options, source);
    const FfmpegPlan made = BuildFfmpegPlan(*hinted, source);
    QCOMPARE(QString::fromStdString(made.videoEncoder), codec);

    // The join of intermediates made so finds its own mark on them.
    std::vector<InputFacts> inputs = Intermediates(2);
    // A join's frame size comes from -vf. Where the hint gives none, as in the WMV row, the
    // intermediates' 640x480 is added so that the join plan has the size the conversion writes.
    const FfmpegPlan join = JoinPlan(hint + (hint.contains(QLatin1String("-vf"))
                                                 ? QString()
                                                 : QStringLiteral(" -vf scale=640:480")),
                                     inputs);
    // Both plans must produce the same picture mark, or the join would not recognise its own
    // intermediates.
    QVERIFY(!join.pictureMark.empty());
    QCOMPARE(QString::fromStdString(made.pictureMark), QString::fromStdString(join.pictureMark));
    const QString args = Joined(made.args);
    const std::string mark =
        join.pictureMark + (soundForTheJoin ? " " + join.soundMark : std::string());
    // The mark goes into the ISBJ metadata as one argument. It is the picture mark, followed by a
    // space and the sound mark only when the conversion writes the join's sound.
    QVERIFY2(std::find(made.args.begin(), made.args.end(), "ISBJ=" + mark) != made.args.end(),
             qPrintable(args));
    // The join's picture settings, each piece kept to the bit rate; the sound
    // as the join writes it where the join can copy it, else as every
    // intermediate has it.
    QVERIFY2(args.contains(Joined(join.videoArgs)), qPrintable(args));
    // The bit-rate tolerance flag appears exactly when the join's plan has a positive video bit
    // rate.
    QVERIFY2(args.contains(QLatin1String("-bt ")) == (join.videoKbps > 0), qPrintable(args));
    // The sound arguments come whole from the join plan or whole from the plain plan, never mixed.
    QCOMPARE(Joined(made.audioArgs), Joined(soundForTheJoin ? join.audioArgs : plain.audioArgs));
    if (soundForTheJoin)
        QCOMPARE(QString::fromStdString(made.soundMark), QString::fromStdString(join.soundMark));
    // Without the hint the conversion writes today's intermediate, unmarked.
    QVERIFY(plain.pictureMark.empty());
    QVERIFY(!Joined(plain.args).contains(QLatin1String("-metadata")));
    QVERIFY(Joined(plain.videoArgs).contains(QLatin1String("-q:v 4")));
}

// Each row changes only the middle of three intermediates made for the join, then lists which
// pictures the join can copy.
void TestJoinHint::joinCopiesOnlyPicturesMadeForIt_data() {
    QTest::addColumn<QString>("change"); // what differs in the middle input
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<bool>>("copied");

    // The expected lists index the three inputs in order: ends means both outer pieces copy and
    // the changed middle does not.
    const QList<bool> all{true, true, true};
    const QList<bool> ends{true, false, true};
    const QList<bool> none{false, false, false};
    const QString avi = QStringLiteral("/out/all.avi");
    QTest::newRow("all marked") << "" << kJoinOptions << avi << all;
    QTest::newRow("no mark: an intermediate made without the hint")
        << "no mark" << kJoinOptions << avi << ends;
    QTest::newRow("marked for other settings") << "other mark" << kJoinOptions << avi << ends;
    QTest::newRow("another frame size") << "size" << kJoinOptions << avi << ends;
    QTest::newRow("another rate") << "rate" << kJoinOptions << avi << ends;
    QTest::newRow("skips frames") << "skips" << kJoinOptions << avi << ends;
    QTest::newRow("starts late") << "late" << kJoinOptions << avi << ends;
    QTest::newRow("a frame without a packet") << "hole" << kJoinOptions << avi << ends;
    QTest::newRow("interlaced") << "interlaced" << kJoinOptions << avi << ends;
    QTest::newRow("B-frames") << "bframes" << kJoinOptions << avi << ends;
    QTest::newRow("not AVI") << "mp4" << kJoinOptions << avi << ends;
    // The MP4 join swaps MP3 for AAC. All three still copy, because the marks are made from these
    // same options.
    QTest::newRow("into MP4") << ""
                              << QString(kJoinOptions)
                                     .replace(QLatin1String("-oac mp3lame -lameopts vbr=2:q=6"),
                                              QLatin1String("-oac lavc -lavcopts acodec=aac"))
                              << "/out/all.mp4" << all;
    QTest::newRow("into WMV")
        << ""
        << " -ovc lavc -lavcopts vcodec=wmv2:vbitrate=800 -oac lavc -lavcopts acodec=wmav2"
        << "/out/all.wmv" << all;
    // MPEG-1 into a program stream copies nothing, even with every mark in place.
    QTest::newRow("into an MPEG program stream")
        << ""
        << " -ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=1150 -oac lavc -vf scale=640:480"
        << "/out/all.mpg" << none;
    QTest::newRow("MPEG-2 into AVI")
        << ""
        << " -ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=4000 -oac lavc" << avi << none;
    QTest::newRow("H.264") << ""
                           << " -ovc lavc -lavcopts vcodec=h264:vbitrate=1200 -oac mp3lame" << avi
                           << none;
}

// The inputs are stamped for the join, then the middle one is unmarked, re-marked or spoiled, and
// CopyablePictures is asked about the join's plan.
void TestJoinHint::joinCopiesOnlyPicturesMadeForIt() {
    QFETCH(QString, change);
    QFETCH(QString, options);
    QFETCH(QString, output);
    QFETCH(QList<bool>, copied);
    std::vector<InputFacts> inputs = MadeForTheJoin(options, output);
    // A reference, so the edits below change the element inside inputs that the join later reads.
    InputFacts& middle = inputs[1];
    if (change == QLatin1String("no mark"))
        middle.pictureMark.clear();
    else if (change == QLatin1String("other mark"))
        middle.pictureMark =
            JoinPlan(QString(options).replace(QLatin1String("1200"), QLatin1String("800")), inputs,
                     output)
                .pictureMark;
    else
        Spoil(middle, change);
    // Rebuilt after the edit so the plan sees the input facts as changed.
    const FfmpegPlan plan = JoinPlan(options, inputs, output);
    QCOMPARE(Listed(CopyablePictures(plan, inputs)), copied);
}

// Four pieces of 1, 1.5, 2 and 2.5 s. Only the outer two carry the join's mark, so the middle two
// must be encoded together while the sound is encoded whole.
void TestJoinHint::piecedJoinEncodesTheRestAndAllTheSound() {
    std::vector<InputFacts> inputs = Intermediates(4);
    // The mark is taken from a join of unmarked inputs. This works only because the mark here
    // depends on the options and not on the inputs' marks.
    const std::string mark = JoinPlan(kJoinOptions, inputs).pictureMark;
    inputs[0].pictureMark = inputs[3].pictureMark = mark;
    const FfmpegPlan plan = JoinPlan(kJoinOptions, inputs);
    const std::vector<bool> copied = CopyablePictures(plan, inputs);
    QCOMPARE(Listed(copied), (QList<bool>{true, false, false, true}));
    // The two uncopied pieces are adjacent, so they form one encoded stretch rather than two.
    QCOMPARE(EncodedStretches(copied), std::size_t(1));

    // One output path is passed per encoded stretch. Going by the calls further down, the next two
    // paths are the sound list and the picture part list, and the last is a working directory.
    const PartedPlan pieced =
        BuildPiecedPlan(plan, inputs, copied, "/out/all.avi", {"/proc/self/fd/5"},
                        "/proc/self/fd/6", "/proc/self/fd/7", "/work");
    // One run encodes the stretch and one run encodes the sound. The final step is kept apart, in
    // assembly.
    QCOMPARE(pieced.runs.size(), std::size_t(2));
    // The two pieces between the copied ones, encoded in one run with the
    // join's settings, from a key frame, each frame of them and no more.
    const QString stretch = Joined(pieced.runs[0].args);
    QVERIFY2(!stretch.contains(QLatin1String("/t/0.avi")) &&
                 stretch.contains(QLatin1String("-i file:/t/1.avi")) &&
                 stretch.contains(QLatin1String("-i file:/t/2.avi")) &&
                 !stretch.contains(QLatin1String("/t/3.avi")),
             qPrintable(stretch));
    QVERIFY2(stretch.contains(Joined(plan.videoArgs) + QStringLiteral(" -bt 300000")),
             qPrintable(stretch));
    // Each piece is cut at its own frame count with end_frame, here 45 and 60 frames.
    QVERIFY2(stretch.contains(QStringLiteral("end_frame=%1").arg(plan.pieceFrames[1])) &&
                 stretch.contains(QStringLiteral("end_frame=%1").arg(plan.pieceFrames[2])),
             qPrintable(stretch));
    // The stretch is written as AVI to the first stretch path.
    QVERIFY2(stretch.endsWith(QLatin1String("-f avi -y file:/proc/self/fd/5")),
             qPrintable(stretch));
    // The run's length is its frames over 30 fps: (45 + 60) / 30 = 3.5 s. This is what a caller
    // can report progress against.
    QCOMPARE(pieced.runs[0].seconds, double(plan.pieceFrames[1] + plan.pieceFrames[2]) / 30);
    // All the sound, in one run, from every input.
    const QString sound = Joined(pieced.runs[1].args);
    // The sound run reads all four inputs, copied pieces included, and encodes with the join's
    // audio arguments.
    for (const InputFacts& input : inputs)
        QVERIFY2(sound.contains(QStringLiteral("-i file:") + QString::fromStdString(input.path)),
                 qPrintable(sound));
    QVERIFY2(sound.contains(Joined(plan.audioArgs)), qPrintable(sound));
    // The pictures in order, each as long as its piece; the mark stays behind.
    QCOMPARE(QString::fromStdString(pieced.partList),
             QStringLiteral("file 'file:/t/0.avi'\nduration 1.000000\n"
                            "file 'file:/proc/self/fd/5'\nduration 3.500000\n"
                            "file 'file:/t/3.avi'\nduration 2.500000\n"));
    const QString assembly = Joined(pieced.assembly);
    // Assembly copies the concatenated picture and the sound, and empties the subject metadata so
    // the finished file carries no mark.
    QVERIFY2(assembly.contains(QLatin1String("-map 0:v:0 -map 1:a:0 -c copy -metadata subject= ")),
             qPrintable(assembly));
    QVERIFY2(assembly.endsWith(QLatin1String("-f avi -y file:/out/all.avi")), qPrintable(assembly));

    // Now every piece is marked, so nothing is left to encode.
    for (InputFacts& input : inputs)
        input.pictureMark = mark;
    const std::vector<bool> allCopied = CopyablePictures(plan, inputs);
    QCOMPARE(EncodedStretches(allCopied), std::size_t(0));
    // With no stretches the stretch path list is empty.
    const PartedPlan soundOnly =
        BuildPiecedPlan(plan, inputs, allCopied, "/out/all.avi", {}, "/s", "/l", "/work");
    // Every picture copied: one run copies them and encodes the sound into the
    // output, telling the position; nothing is left to assemble.
    QCOMPARE(soundOnly.runs.size(), std::size_t(1));
    QVERIFY(soundOnly.assembly.empty());
    const QString only = Joined(soundOnly.runs[0].args);
    // That single run is the one that reports progress on standard output.
    QVERIFY2(only.contains(QLatin1String("-progress pipe:1")), qPrintable(only));
    QVERIFY2(only.contains(QLatin1String("-f concat -safe 0 -i file:/l -i file:/t/0.avi")),
             qPrintable(only));
    // The sound is taken from the first input opened after the concat list (input 1) and passed
    // through aresample into [aout].
    QVERIFY2(only.contains(QLatin1String("[1:a:0]aresample")), qPrintable(only));
    QVERIFY2(only.contains(QLatin1String("-map 0:v:0 -map [aout] -c:v copy -c:a libmp3lame")),
             qPrintable(only));
    QVERIFY2(only.endsWith(QLatin1String("-f avi -y file:/out/all.avi")), qPrintable(only));
    // The run lasts the whole join, and no sound list is written because the sound is encoded.
    QCOMPARE(soundOnly.runs[0].seconds, plan.totalSeconds);
    QVERIFY(soundOnly.soundList.empty());
}

// Every row keeps all pictures copyable and changes only the middle piece's sound, or the output
// container. copied says whether the join copies the sound too.
void TestJoinHint::joinCopiesSoundMadeForIt_data() {
    QTest::addColumn<QString>("change"); // what differs in the middle piece
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("copied");

    const QString avi = QStringLiteral("/out/all.avi");
    QTest::newRow("all made for the join") << "" << avi << true;
    QTest::newRow("no sound mark: made before the join wrote MP3 so")
        << "no sound mark" << avi << false;
    QTest::newRow("marked for other sound settings") << "other sound mark" << avi << false;
    QTest::newRow("another sample rate") << "48 kHz" << avi << false;
    QTest::newRow("sound shorter than its picture") << "short sound" << avi << false;
    QTest::newRow("sound starting late") << "sound late" << avi << false;
    QTest::newRow("sound not counted in frames") << "sound timed by samples" << avi << false;
    QTest::newRow("AAC") << "aac" << avi << false;
    QTest::newRow("no sound") << "silent" << avi << false;
    QTest::newRow("into FLV") << ""
                              << "/out/all.flv" << false;
}

// The sound is copied only when every piece's MP3 carries the join's sound mark and matches it in
// rate, start, timing and length. Otherwise it is encoded into [aout] beside the copied pictures.
void TestJoinHint::joinCopiesSoundMadeForIt() {
    QFETCH(QString, change);
    QFETCH(QString, output);
    QFETCH(bool, copied);
    // Pieces of 1, 1.5 and 2 s: 38.3, 57.4 and 76.6 frames of MP3 at 44.1 kHz.
    std::vector<InputFacts> inputs = MadeForTheJoin(kJoinOptions, output);
    InputFacts& middle = inputs[1];
    if (change == QLatin1String("no sound mark"))
        middle.soundMark.clear();
    else if (change == QLatin1String("other sound mark"))
        middle.soundMark =
            JoinPlan(QString(kJoinOptions).replace(QLatin1String("q=6"), QLatin1String("q=2")),
                     inputs, output)
                .soundMark;
    else
        Spoil(middle, change);
    const FfmpegPlan plan = JoinPlan(kJoinOptions, inputs, output);
    // The join must have a sound mark of its own to compare against at all.
    QVERIFY(!plan.soundMark.empty());
    const std::vector<bool> pictures = CopyablePictures(plan, inputs);
    // The sound changes leave every picture mark in place, so all three pictures must still copy.
    QVERIFY(std::all_of(pictures.begin(), pictures.end(), [](bool copy) { return copy; }));
    const PartedPlan join =
        BuildPiecedPlan(plan, inputs, pictures, output.toStdString(), {}, "/s", "/l", "/work");
    QCOMPARE(join.runs.size(), std::size_t(1));
    const QString run = Joined(join.runs[0].args);
    // A copied join reads the picture list as input 0 and the sound list as input 1 and copies
    // both streams.
    QCOMPARE(run.contains(QLatin1String("-f concat -safe 0 -i file:/l -f concat -safe 0 -i "
                                        "file:/s -map 0:v:0 -map 1:a:0 -c copy -metadata")),
             copied);
    QCOMPARE(run.contains(QLatin1String("[aout]")), !copied);
    // A sound list is written only when the sound is copied.
    QCOMPARE(!join.soundList.empty(), copied);
    if (!copied)
        return;
    // Each piece's sound starts within half a frame of its picture (1 s and
    // 2.5 s in: 38 and 96 frames), the last outlasts the picture by less than
    // a frame (4.5 s: 172.3 frames, so 173), and each file is left just
    // before its first frame not taken.
    const std::vector<long> kept = CopiedSoundFrames(plan, inputs);
    // The kept frames are 38, 58 and 77. Each piece's full count is 39, 58 and 77, so the first
    // piece gives up its last frame to stay within half a frame of the second picture's start.
    QCOMPARE(QList<long>(kept.begin(), kept.end()), (QList<long>{38, 58, 77}));
    // Each duration is kept frames * 1152 / 44100, for example 38 → 0.992653 s. Each outpoint sits
    // 0.006531 s earlier, a quarter of the 0.026122 s frame.
    QCOMPARE(QString::fromStdString(join.soundList),
             QStringLiteral("file 'file:/t/0.avi'\noutpoint 0.986122\nduration 0.992653\n"
                            "file 'file:/t/1.avi'\noutpoint 1.508571\nduration 1.515102\n"
                            "file 'file:/t/2.avi'\noutpoint 2.004898\nduration 2.011429\n"));
}

// The rows ask whether one conversion input can become the intermediate by copying, and with the
// hint whether its MP3 already serves the join.
void TestJoinHint::inputThatFitsIsCopied_data() {
    QTest::addColumn<QString>("change"); // what differs from an input that fits
    QTest::addColumn<bool>("hinted");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("soundCopied"); // its MP3 already as the join writes it

    // Without the hint nothing carries the join's sound mark, so even a fitting input has its
    // sound encoded.
    QTest::newRow("fits") << "" << false << true << false;
    QTest::newRow("fits, with the hint and its mark") << "" << true << true << true;
    QTest::newRow("fits, with the hint, its MP3 shorter than its picture")
        << "short sound" << true << true << false;
    QTest::newRow("fits, with the hint, its MP3 at 48 kHz") << "48 kHz" << true << true << false;
    QTest::newRow("fits, with the hint, AAC sound") << "aac" << true << true << false;
    QTest::newRow("fits, with the hint but no mark") << "no mark" << true << false << false;
    QTest::newRow("fits, with the hint, no mark but encoded like the join")
        << "like the join" << true << true << true;
    // 1440000 bit/s is 1.2 times the join's 1200 kbit/s. 1250000 in the passing row is within
    // that.
    QTest::newRow("fits, with the hint, no mark, a fifth over the join's bit rate")
        << "like the join, more bits" << true << false << false;
    QTest::newRow("fits, with the hint, no mark, key frames further apart than the join's")
        << "like the join, fewer key frames" << true << false << false;
    QTest::newRow("fits, with the hint, no mark, key frames not read")
        << "like the join, key frames unknown" << true << false << false;
    // Each row from here spoils one property a copy cannot keep. AAC and missing sound still copy
    // the picture.
    QTest::newRow("B-frames") << "bframes" << false << false << false;
    QTest::newRow("another size") << "size" << false << false << false;
    QTest::newRow("25 fps") << "rate" << false << false << false;
    QTest::newRow("anamorphic") << "sar" << false << false << false;
    QTest::newRow("turned") << "turned" << false << false << false;
    QTest::newRow("interlaced") << "interlaced" << false << false << false;
    QTest::newRow("skips frames") << "skips" << false << false << false;
    QTest::newRow("starts late") << "late" << false << false << false;
    QTest::newRow("a frame without a packet, as ffmpeg's MP3 AVIs have")
        << "hole" << false << false << false;
    QTest::newRow("H.264") << "h264" << false << false << false;
    QTest::newRow("MPEG-4 in MP4") << "mp4" << false << false << false;
    QTest::newRow("AAC sound: the picture copied all the same") << "aac" << false << true << false;
    QTest::newRow("no sound: the picture copied, silence beside it")
        << "silent" << false << true << false;
}

// Builds the conversion, with or without the hint. It stamps the input with the mark that
// conversion writes, changes one thing, and checks whether the input fits. If it does, it checks
// the copy run's arguments.
void TestJoinHint::inputThatFitsIsCopied() {
    QFETCH(QString, change);
    QFETCH(bool, hinted);
    QFETCH(bool, copied);
    QFETCH(bool, soundCopied);
    EncoderOptions options = ParseArguments(SplitArgs(kConversion));
    // Dereferenced without a check: the first test shows kJoinOptions accepted for this same
    // conversion.
    if (hinted)
        options = *HintedConversion(options, kJoinOptions.toStdString());
    InputFacts input = Intermediate("/in/clip.avi", 2.0);
    // The mark the conversion itself writes. Without the hint it is empty, as the first test
    // checks, so no stamp goes on.
    input.pictureMark = BuildFfmpegPlan(options, {input}).pictureMark;
    if (change == QLatin1String("no mark"))
        input.pictureMark.clear();
    else if (change.startsWith(QLatin1String("like the join"))) {
        // The join asks 1200 kbit/s and a key frame every 250 frames.
        input.pictureMark.clear();
        // A measured 1.25 Mbit/s and a longest key interval of 60 frames. Both are within the
        // join's 1200 kbit/s allowance and its 250-frame key spacing, so an unmarked input can
        // still pass.
        input.videoBitRate = 1250000;
        input.longestKeyInterval = 60;
        if (change.endsWith(QLatin1String("more bits")))
            input.videoBitRate = 1440000;
        else if (change.endsWith(QLatin1String("fewer key frames")))
            input.longestKeyInterval = 300;
        else if (change.endsWith(QLatin1String("unknown")))
            input.longestKeyInterval = -1;
    } else {
        Spoil(input, change);
    }
    // The plan is rebuilt from the changed facts, as a conversion of this input would be.
    const FfmpegPlan plan = BuildFfmpegPlan(options, {input});
    QCOMPARE(InputFitsIntermediate(options, plan, input), copied);
    if (!copied)
        return;
    // The picture copied and decoded to nothing so that damage still shows
    // (small: the damage shows as the bitstream is read); the sound held to
    // the picture's 60 frames (2 s) as in any conversion, or copied where it
    // already is the join's; with the hint the copy keeps the mark.
    QCOMPARE(SoundServesTheJoin(options, plan, input), soundCopied);
    // The run writes /t/0.avi and either copies the sound or re-encodes it, as soundCopied says.
    const QString run = Joined(FittingCopyRun(plan, input, "/t/0.avi", soundCopied));
    // The single-threaded, low-resolution decode keeps the check pass small. The input is still
    // read, so damage in it still shows.
    QVERIFY2(run.contains(QLatin1String("-threads 1 -lowres 3 -i file:/in/clip.avi")),
             qPrintable(run));
    if (soundCopied) {
        QVERIFY2(run.contains(QLatin1String("-map 0:v:0 -map 0:a:0 -c copy -metadata")),
                 qPrintable(run));
        QVERIFY2(!run.contains(QLatin1String("atrim")), qPrintable(run));
    } else {
        // Re-encoded sound goes through [aout] with the plan's own audio arguments beside the
        // copied picture.
        QVERIFY2(run.contains(QLatin1String("-map 0:v:0 -map [aout] -c:v copy ") +
                              Joined(plan.audioArgs)),
                 qPrintable(run));
        // The end trim is 2 s * 44100 = 88200 samples, the picture's 60 frames.
        QVERIFY2(
            run.contains(QLatin1String("atrim=end_sample=88200,atrim=start_sample=1105[aout]")),
            qPrintable(run));
    }
    // A second output decodes the picture to null, so a damaged bitstream fails the run.
    QVERIFY2(run.contains(QLatin1String("-f avi -y file:/t/0.avi -map 0:v:0 -f null -")),
             qPrintable(run));
    // The copy keeps the ISBJ mark only when the hint supplied one.
    QCOMPARE(
        run.contains(QStringLiteral("-metadata ISBJ=") + QString::fromStdString(plan.pictureMark)),
        hinted);

    // A join's own command, or a conversion told how to write its sound, encodes.
    const QStringList others{QStringLiteral("/in/clip.avi -o /t/0.avi") + kJoinOptions,
                             kConversion + QStringLiteral(" -srate 48000")};
    // A join's own command, or a conversion with -srate 48000, must encode even this fitting
    // input. Neither ever takes the copy path.
    for (const QString& other : others) {
        const EncoderOptions encodes = ParseArguments(SplitArgs(other));
        QVERIFY(!InputFitsIntermediate(encodes, BuildFfmpegPlan(encodes, {input}), input));
    }
}

QTEST_GUILESS_MAIN(TestJoinHint)
#include "test_joinHint.moc"
