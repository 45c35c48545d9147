// The encoder's parts on their own: option parsing, reading ffprobe's
// answer, the container choice, cutting a job into parts, status lines,
// failure messages, children run together and scratch files.

#include "encoder/childProcess.h"
#include "encoder/ffmpegCommand.h"
#include "encoder/filterGraph.h"
#include "encoder/options.h"
#include "encoder/partedPlan.h"
#include "encoder/pictureFit.h"
#include "encoder/probe.h"
#include "encoder/runFailure.h"
#include "encoder/scratchFile.h"
#include "encoder/soundTiming.h"
#include "encoder/statusLine.h"

#include "tests/support/programRun.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

using namespace encoder;

namespace {

// Turns an unset optional string into "-", the marker the data rows use for "not given", so set
// and unset values compare in one QCOMPARE.
QString Text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QStringLiteral("-");
}

// Turns an unset optional number into -1, the data rows' marker for "not given". Widening to long
// long lets int, long and long long fields all compare against the qlonglong columns.
template <typename T> long long Number(const std::optional<T>& value) {
    return value ? (long long)(*value) : -1;
}

// Joins the arguments with single blanks so a check can look for a run of ffmpeg arguments as one
// substring. An argument that holds a blank reads the same as two separate arguments.
QString Joined(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    return list.join(QLatin1Char(' '));
}

// Inputs as the probe describes them: 30 fps pictures of `seconds` each in
// AVI files, which can be entered at any whole second.
std::vector<InputFacts> Inputs(const QList<double>& seconds, const QList<bool>& sound = {}) {
    // Each input gets the same picture size, rate and sound format, so a check only has to set
    // what differs from this.
    std::vector<InputFacts> inputs;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        InputFacts input;
        input.path = "/in/" + std::to_string(i) + ".avi";
        input.hasVideo = true;
        input.width = 640;
        input.height = 480;
        input.frameRate = Rate{30, 1};
        // Frames are whole: 301 / 30.0 seconds gives 301 packets, and 0.1 s gives 3.
        input.videoPackets = std::lround(seconds.at(i) * 30);
        input.formatName = "avi";
        // One tick per frame, because the time base is the inverse of the 30 fps rate.
        input.videoTimeBase = Rate{1, 30};
        // With no `sound` list every input has sound. Otherwise `sound` needs an entry for each
        // index of `seconds`.
        input.hasAudio = sound.isEmpty() || sound.at(i);
        input.sampleRate = 44100;
        input.channels = 2;
        inputs.push_back(input);
    }
    return inputs;
}

} // namespace

// Each private slot is run as a case by QtTest, and a slot ending in _data feeds rows to the slot
// of the same name without it.
class TestEncoderParts final : public QObject {
    Q_OBJECT

private slots:
    void parsesCommandLines_data();
    void parsesCommandLines();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void readsProbeOutput_data();
    void readsProbeOutput();
    void readsKeyFramesFromListedPackets_data();
    void readsKeyFramesFromListedPackets();
    void readsMarksAndSoundFrames_data();
    void readsMarksAndSoundFrames();
    void readsShapeTurnAndFields_data();
    void readsShapeTurnAndFields();
    void fitsPicturesKeepingTheirShape_data();
    void fitsPicturesKeepingTheirShape();
    void picturesAreMadeWholeUprightAndFitted();
    void soundStartsWhereTheEncoderDelayEnds_data();
    void soundStartsWhereTheEncoderDelayEnds();
    void containerFollowsExtension_data();
    void containerFollowsExtension();
    void statusLineReadsBackAsPosition_data();
    void statusLineReadsBackAsPosition();
    void progressSplitAnywhere();
    void explainsFailures_data();
    void explainsFailures();
    void anEmptyOutputIsAFailure();
    void copiedVideoJoinsThroughAFileList();
    void copiedSoundKeepsThePictureShape();
    void partsForAJob_data();
    void partsForAJob();
    void partsCutThePictureAndKeepTheSoundWhole();
    void cutsStayOutOfInputsThatCannotBeEntered_data();
    void cutsStayOutOfInputsThatCannotBeEntered();
    void childrenRunTogetherAndFailTogether();
    void scratchFilesHaveNoName();
};

// Each row gives a command line and what ParseArguments should make of it. "-" and -1 stand for a
// field that is left unset.
void TestEncoderParts::parsesCommandLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<qlonglong>("videoBitrate");
    QTest::addColumn<QString>("aspect"); // "auto", "-" or the ratio
    QTest::addColumn<int>("audioMode");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<qlonglong>("audioBitrate");
    QTest::addColumn<int>("mp3Mode");
    QTest::addColumn<qlonglong>("mp3Value"); // quality for VBR, bitrate otherwise
    QTest::addColumn<qlonglong>("sampleRate");
    QTest::addColumn<qlonglong>("channels");
    QTest::addColumn<qlonglong>("width");
    QTest::addColumn<bool>("intermediate");

    // Every row but one selects -oac mp3lame, so its mode number is kept once here.
    const int mp3 = int(AudioMode::Mp3Lame);
    // With no -lavcopts given, the line counts as an intermediate conversion. The MP3 mode stays
    // at its Vbr default with no quality, and only the width comes from the scale filter.
    QTest::newRow("conversion")
        << "a.mpg -o 0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480"
        << "-" << -1LL << "-" << mp3 << "-" << -1LL << int(Mp3Mode::Vbr) << -1LL << -1LL << -1LL
        << 640LL << true;
    // vbitrate=1000 is read as kbit/s and stored as 1000000 bit/s. "autoaspect" sets the flag
    // rather than a ratio, so the column shows "auto".
    QTest::newRow("MP3 VBR, autoaspect")
        << "0.avi 1.avi -o o.avi  -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect "
           "-oac mp3lame -lameopts vbr=2:q=6 -channels 2 -vf scale=640:480 -srate 44100"
        << "mpeg4" << 1000000LL << "auto" << mp3 << "-" << -1LL << int(Mp3Mode::Vbr) << 6LL
        << 44100LL << 2LL << 640LL << false;
    // A second -lavcopts adds to the first one instead of replacing it: the audio codec and
    // abitrate=128 (stored as 128000) come from it. The colon inside aspect=16:9 is not taken as
    // an option separator.
    QTest::newRow("two -lavcopts, aspect with a colon")
        << "0.avi -o o.mpg -ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=4000:mbd=2:aspect=16:9 "
           "-oac lavc -lavcopts acodec=mp2:abitrate=128 -channels 2 -vf scale=720:576 -srate 48000"
        << "mpeg2video" << 4000000LL << "16:9" << int(AudioMode::Lavc) << "mp2" << 128000LL
        << int(Mp3Mode::Vbr) << -1LL << 48000LL << 2LL << 720LL << false;
    // A ratio written with a slash is reported with a colon. "abr:br=192" picks Abr mode, and its
    // 192 is kept as given rather than scaled by 1000.
    QTest::newRow("aspect with a slash, ABR")
        << "0.avi -o o.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:aspect=16/9 -oac mp3lame "
           "-lameopts abr:br=192 -vf scale=320:240"
        << "mpeg4" << 800000LL << "16:9" << mp3 << "-" << -1LL << int(Mp3Mode::Abr) << 192LL << -1LL
        << -1LL << 320LL << false;
    // Runs of blanks between arguments are collapsed. A trailing "-srate" with nothing after it
    // leaves the sample rate unset (-1) instead of failing.
    QTest::newRow("PCM, three blanks, empty sample rate at the end")
        << "0.avi -o o.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:aspect=4/3 -oac pcm"
           "   -channels 1 -vf scale=640:480 -srate "
        << "mpeg4" << 1000000LL << "4:3" << int(AudioMode::Pcm) << "-" << -1LL << int(Mp3Mode::Vbr)
        << -1LL << -1LL << 1LL << 640LL << false;
    // A vbitrate above 16000 is already in bit/s, so 24000 stays 24000. A decimal aspect is kept
    // as written, and with no vcodec the codec stays unset.
    QTest::newRow("a bitrate above 16000 is in bit/s, decimal aspect, CBR")
        << "0.avi -o o.avi -ovc lavc -lavcopts vbitrate=24000:aspect=1.7778 -oac mp3lame "
           "-lameopts cbr:br=128"
        << "-" << 24000LL << "1.7778" << mp3 << "-" << -1LL << int(Mp3Mode::Cbr) << 128LL << -1LL
        << -1LL << -1LL << false;
}

void TestEncoderParts::parsesCommandLines() {
    QFETCH(QString, line);
    QFETCH(QString, videoCodec);
    QFETCH(qlonglong, videoBitrate);
    QFETCH(QString, aspect);
    QFETCH(int, audioMode);
    QFETCH(QString, audioCodec);
    QFETCH(qlonglong, audioBitrate);
    QFETCH(int, mp3Mode);
    QFETCH(qlonglong, mp3Value);
    QFETCH(qlonglong, sampleRate);
    QFETCH(qlonglong, channels);
    QFETCH(qlonglong, width);
    QFETCH(bool, intermediate);

    // SplitArgs cuts the single line into arguments first, the way a shell would, before
    // ParseArguments reads them.
    const EncoderOptions options = ParseArguments(SplitArgs(line));
    QVERIFY(!options.inputs.empty());
    QVERIFY(!options.output.empty());
    QCOMPARE(Text(options.videoCodec), videoCodec);
    QCOMPARE(Number(options.videoBitrate), videoBitrate);
    // When autoaspect was given it is compared in place of the ratio, so a row checks one of the
    // two but never both.
    QCOMPARE(options.autoAspect ? QStringLiteral("auto") : Text(options.aspect), aspect);
    // Dereferenced without a check because every row selects an audio encoder.
    QCOMPARE(int(*options.audioMode), audioMode);
    QCOMPARE(Text(options.audioCodec), audioCodec);
    QCOMPARE(Number(options.audioBitrate), audioBitrate);
    QCOMPARE(int(options.mp3Mode), mp3Mode);
    // The MP3 value column holds the quality in Vbr mode and the bitrate in the other modes, so
    // the field to compare is picked by mode.
    QCOMPARE(options.mp3Mode == Mp3Mode::Vbr ? Number(options.mp3Quality)
                                             : Number(options.mp3Bitrate),
             mp3Value);
    QCOMPARE(Number(options.sampleRate), sampleRate);
    QCOMPARE(Number(options.channels), channels);
    QCOMPARE(Number(options.width), width);
    // The intermediate column is true exactly when no -lavcopts appeared on the line.
    QCOMPARE(!options.lavcOptsGiven, intermediate);
}

// Each row gives a line that ParseArguments must refuse and the exact text of the Failure it
// throws.
void TestEncoderParts::refusesBadCommandLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    // Used by the rows that leave out the input or the output file, so that only the missing part
    // changes.
    const QString tail = QStringLiteral(" -ovc lavc -oac pcm");
    QTest::newRow("unknown option") << "a.avi -o b.avi -ovc lavc -oac pcm -quiet"
                                    << "Unknown option '-quiet'";
    QTest::newRow("unknown sub-option") << "a.avi -o b.avi -ovc lavc -lavcopts vpass=2 -oac pcm"
                                        << "Unknown -lavcopts option 'vpass=2'";
    QTest::newRow("empty bitrate")
        << "a.avi -o b.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate= -oac pcm"
        << "vbitrate needs a whole number, not ''";
    QTest::newRow("bad aspect") << "a.avi -o b.avi -ovc lavc -lavcopts aspect=wide -oac pcm"
                                << "aspect needs a ratio such as 16/9 or 1.7778, not 'wide'";
    QTest::newRow("bad VBR quality") << "a.avi -o b.avi -ovc lavc -oac mp3lame -lameopts vbr=2:q=12"
                                     << "q must lie between 0 and 9, not 12";
    QTest::newRow("bad frame size")
        << "a.avi -o b.avi -ovc lavc -oac pcm -vf scale=640x480"
        << "scale needs a frame size such as scale=640:480, not 'scale=640x480'";
    QTest::newRow("other filter") << "a.avi -o b.avi -ovc lavc -oac pcm -vf crop=10:10"
                                  << "Unsupported video filter 'crop=10:10' (only scale=W:H)";
    QTest::newRow("zero frame rate") << "a.avi -o b.avi -ovc lavc -oac pcm -ofps 0"
                                     << "-ofps needs a positive frame rate up to 1000, not '0'";
    QTest::newRow("other video encoder") << "a.avi -o b.avi -ovc xvid -oac pcm"
                                         << "Unsupported video encoder '-ovc xvid' (lavc or copy)";
    QTest::newRow("no input") << "-o b.avi" + tail << "No input file given";
    // The -o is the last argument, with no file name after it, so it is reported as a missing
    // output.
    QTest::newRow("no output") << "a.avi" + tail + " -o"
                               << "No output file given (-o FILE)";
    QTest::newRow("no audio encoder")
        << "a.avi -o b.avi -ovc lavc"
        << "No audio encoder selected (-oac mp3lame, pcm, lavc or copy)";
}

void TestEncoderParts::refusesBadCommandLines() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    // ParseArguments must throw. If it returns, the line was accepted and the case fails.
    try {
        ParseArguments(SplitArgs(line));
        QFAIL("accepted");
    } catch (const Failure& failure) {
        // The message is compared in full, so any change to its wording shows up here.
        QCOMPARE(QString::fromUtf8(failure.what()), message);
    }
}

// Each row is a complete ffprobe answer in compact form: one line per stream or format, with
// key=value fields separated by "|".
void TestEncoderParts::readsProbeOutput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pictureSeconds");
    QTest::addColumn<bool>("hasAudio");
    QTest::addColumn<int>("width");

    // AVI rounds its duration up by a frame: 15 frames at 15 fps last 1 s.
    QTest::newRow("frames counted")
        << "stream|index=0|codec_name=mpeg4|codec_type=video|width=320|height=240|"
           "sample_aspect_ratio=1:1|r_frame_rate=15/1|avg_frame_rate=15/1|start_time=0.000000|"
           "duration=1.066667|nb_read_packets=15|disposition:attached_pic=0\n"
           "stream|index=1|codec_name=mp3|codec_type=audio|sample_rate=48000|channels=1|"
           "start_time=0.000000|duration=1.032000|nb_read_packets=43|disposition:attached_pic=0\n"
           "format|format_name=avi|start_time=0.000000|duration=1.066667\n"
        << 1.0 << true << 320;
    // An MPEG stream whose picture starts 10 ms after the sound.
    QTest::newRow("late picture")
        << "stream|index=0|codec_name=mpeg1video|codec_type=video|width=352|height=288|"
           "sample_aspect_ratio=1:1|r_frame_rate=25/1|avg_frame_rate=25/1|start_time=0.540000|"
           "duration=0.960000|nb_read_packets=25|disposition:attached_pic=0\n"
           "format|format_name=mpeg|start_time=0.530000|duration=1.008000\n"
        << 1.01 << false << 352;
    // With no packet count and no average rate, the picture's length is the stream's 2.5 s, not
    // the container's 2.6 s.
    QTest::newRow("no count: the stream's duration")
        << "stream|index=0|codec_name=h264|codec_type=video|width=640|height=360|"
           "avg_frame_rate=0/0|r_frame_rate=30/1|duration=2.500000|nb_read_packets=N/A\n"
           "format|format_name=mov|start_time=0.000000|duration=2.600000\n"
        << 2.5 << false << 640;
    // The 500x500 stream marked attached_pic=1 is passed over. Width 320 and 2.0 s (50 packets at
    // 25 fps) come from the real picture stream.
    QTest::newRow("cover picture skipped")
        << "stream|index=0|codec_name=mjpeg|codec_type=video|width=500|height=500|"
           "avg_frame_rate=0/0|nb_read_packets=1|disposition:attached_pic=1\n"
           "stream|index=1|codec_name=mpeg4|codec_type=video|width=320|height=240|"
           "avg_frame_rate=25/1|nb_read_packets=50|disposition:attached_pic=0\n"
           "format|format_name=mov|start_time=0.000000|duration=2.000000\n"
        << 2.0 << false << 320;
}

void TestEncoderParts::readsProbeOutput() {
    QFETCH(QString, text);
    QFETCH(double, pictureSeconds);
    QFETCH(bool, hasAudio);
    QFETCH(int, width);
    // The path is only passed through; every fact comes from the text.
    const InputFacts facts = ParseProbeOutput("in.avi", text.toStdString());
    QVERIFY(facts.hasVideo);
    // A tolerance is used because the length is computed in floating point. For "late picture" it
    // is 0.01 s (picture start 0.54 minus format start 0.53) plus 25 packets at 25 fps, giving
    // 1.01 s.
    QVERIFY(qAbs(facts.pictureSeconds() - pictureSeconds) < 1e-6);
    QCOMPARE(facts.hasAudio, hasAudio);
    QCOMPARE(facts.width, width);
}

void TestEncoderParts::readsKeyFramesFromListedPackets_data() {
    // For "K__K___" the stretches are 3 and 4 frames, so 4 is the longest. For "K____K_K" they are
    // 5, 2 and 1, so 5 is the longest.
    QTest::addColumn<QString>("video"); // the picture's packets' flags in order, K a key frame
    QTest::addColumn<int>("videoIndex");
    QTest::addColumn<int>("longest"); // frames from a key frame to the next, or to the end

    QTest::newRow("the last stretch longest") << "K__K___" << 0 << 4;
    QTest::newRow("a middle stretch longest") << "K____K_K" << 0 << 5;
    QTest::newRow("one key frame") << "K" << 0 << 1;
    QTest::newRow("the picture as the second stream") << "K__K" << 1 << 3;
    // A picture whose first packet is not a key frame gives -1.
    QTest::newRow("no key frame first: cannot be copied") << "_K__" << 0 << -1;
    // No packet lines at all, with nb_read_packets=0, also gives -1.
    QTest::newRow("packets not listed: not asked") << "" << 0 << -1;
}

void TestEncoderParts::readsKeyFramesFromListedPackets() {
    QFETCH(QString, video);
    QFETCH(int, videoIndex);
    QFETCH(int, longest);
    // As ffprobe lists them: packets first, in the order stored, the sound's
    // (every one a key frame) between the picture's.
    QString text;
    // After each picture packet comes a sound packet flagged K, so the parser has to go by
    // stream_index and must not count the sound's key frames.
    for (const QChar flag : video)
        text += QStringLiteral("packet|stream_index=%1|flags=%2_\n"
                               "packet|stream_index=%3|flags=K_\n")
                    .arg(videoIndex)
                    .arg(flag)
                    .arg(1 - videoIndex);
    // The stream and format lines come after the packets, and nb_read_packets matches the number
    // of picture packets listed.
    text += QStringLiteral("stream|index=%1|codec_name=mpeg4|codec_type=video|width=640|height=480|"
                           "avg_frame_rate=30/1|nb_read_packets=%2\n"
                           "stream|index=%3|codec_name=mp3|codec_type=audio|sample_rate=44100\n"
                           "format|format_name=avi|start_time=0.000000|duration=1.0\n")
                .arg(videoIndex)
                .arg(video.size())
                .arg(1 - videoIndex);
    // longestKeyInterval is a long, so the expected int is widened before comparing.
    QCOMPARE(ParseProbeOutput("in.avi", text.toStdString()).longestKeyInterval, long(longest));
}

// The subject tag of the format line is the only thing that varies. The marks are the parts of it
// that the parser recognises, and an empty string means no mark.
void TestEncoderParts::readsMarksAndSoundFrames_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("pictureMark");
    QTest::addColumn<QString>("soundMark");

    QTest::newRow("picture and sound made for the join")
        << "corvane picture 0123456789abcdef sound fedcba9876543210"
        << "corvane picture 0123456789abcdef"
        << "sound fedcba9876543210";
    QTest::newRow("the picture only") << "corvane picture 0123456789abcdef"
                                      << "corvane picture 0123456789abcdef"
                                      << "";
    QTest::newRow("somebody's own subject") << "holiday sound and pictures"
                                            << ""
                                            << "";
}

void TestEncoderParts::readsMarksAndSoundFrames() {
    QFETCH(QString, subject);
    QFETCH(QString, pictureMark);
    QFETCH(QString, soundMark);
    // The sound stream's time base of 32/1225 s equals 1152/44100 s, one MP3 frame at 44.1 kHz.
    const InputFacts facts = ParseProbeOutput(
        "in.avi", QStringLiteral("stream|index=0|codec_name=mpeg4|codec_type=video|width=640|"
                                 "height=480|avg_frame_rate=30/1|nb_read_packets=60\n"
                                 "stream|index=1|codec_name=mp3|codec_type=audio|"
                                 "sample_rate=44100|channels=2|time_base=32/1225|"
                                 "start_time=0.000000|duration=2.037551|nb_read_packets=78\n"
                                 "format|format_name=avi|start_time=0.000000|duration=2.037551|"
                                 "tag:subject=%1\n")
                      .arg(subject)
                      .toStdString());
    QCOMPARE(QString::fromStdString(facts.pictureMark), pictureMark);
    QCOMPARE(QString::fromStdString(facts.soundMark), soundMark);
    // An MP3 stream in AVI counts its time in frames of 1152 samples.
    QCOMPARE(facts.audioPackets, 78L);
    // The ratio is checked by cross-multiplying, so 32/1225 and 1152/44100 count as equal without
    // reducing either fraction.
    QCOMPARE(facts.audioTimeBase.num * 44100, 1152L * facts.audioTimeBase.den);
    QCOMPARE(facts.audioStart, 0.0);
    // 78 frames × 1152 samples / 44100 Hz ≈ 2.037551 s, the duration given in the text.
    QVERIFY(qAbs(facts.audioDuration - 78 * 1152.0 / 44100) < 1e-6);
}

// Display aspect is width over height times the sample aspect, with width and height swapped for a
// quarter turn. For example 720/576 × 64/45 = 16/9 and 720/480 × 8/9 = 4/3.
void TestEncoderParts::readsShapeTurnAndFields_data() {
    QTest::addColumn<QString>("stream");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("topFirst");
    QTest::addColumn<double>("displayAspect");

    // Each row appends its own fields to this stream prefix. The rotation comes after a side_data
    // marker.
    const QString common = QStringLiteral("stream|index=0|codec_type=video|avg_frame_rate=25/1|");
    // A phone held upright stores its picture on its side; ffprobe gives the
    // display matrix's turn counter-clockwise.
    QTest::newRow("phone, upright") << common + "width=1920|height=1080|sample_aspect_ratio=1:1|"
                                                "field_order=progressive|side_data|rotation=-90"
                                    << 90 << false << false << 1080.0 / 1920.0;
    // ffprobe's 90 is read as 270, the negative of the value modulo 360, just as -90 is read as
    // 90.
    QTest::newRow("turned the other way") << common + "width=1920|height=1080|side_data|rotation=90"
                                          << 270 << false << false << 1080.0 / 1920.0;
    QTest::newRow("upside down") << common + "width=640|height=480|side_data|rotation=180" << 180
                                 << false << false << 4.0 / 3.0;
    QTest::newRow("anamorphic DVD, top field first")
        << common + "width=720|height=576|sample_aspect_ratio=64:45|field_order=tt" << 0 << true
        << true << 16.0 / 9.0;
    QTest::newRow("bottom field first") << common + "width=720|height=480|sample_aspect_ratio=8:9|"
                                                    "field_order=bb"
                                        << 0 << true << false << 4.0 / 3.0;
    // "tb" is interlaced, but topFieldFirst is false. With no sample aspect the shape is 720/480 =
    // 1.5.
    QTest::newRow("top stored first, bottom shown first")
        << common + "width=720|height=480|field_order=tb" << 0 << true << false << 1.5;
    // A 0:1 sample aspect counts as square pixels, giving 320/240 = 4/3.
    QTest::newRow("unknown aspect is square")
        << common + "width=320|height=240|"
                    "sample_aspect_ratio=0:1|field_order=unknown"
        << 0 << false << false << 4.0 / 3.0;
}

void TestEncoderParts::readsShapeTurnAndFields() {
    QFETCH(QString, stream);
    QFETCH(int, rotation);
    QFETCH(bool, interlaced);
    QFETCH(bool, topFirst);
    QFETCH(double, displayAspect);
    // A format line is appended because each row only supplies the stream.
    const InputFacts facts = ParseProbeOutput(
        "in.mp4",
        QString(stream + QStringLiteral("\nformat|format_name=mov|duration=1.0\n")).toStdString());
    QCOMPARE(facts.rotation, rotation);
    QCOMPARE(facts.interlaced(), interlaced);
    QCOMPARE(facts.topFieldFirst(), topFirst);
    // On failure the actual aspect is printed, since a mismatch in the ninth decimal is otherwise
    // hard to see.
    QVERIFY2(qAbs(facts.displayAspect() - displayAspect) < 1e-9,
             qPrintable(QString::number(facts.displayAspect())));
}

// FitPicture takes the picture's shape, the frame's pixel size and the shape the frame is shown
// at. It returns the scaled size and the offset of the bars.
void TestEncoderParts::fitsPicturesKeepingTheirShape_data() {
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<double>("frameAspect");
    QTest::addColumn<QList<int>>("placement"); // width, height, x, y

    // 640 / (16/9) = 360 rows high, with (480 - 360) / 2 = 60 rows of bar above.
    QTest::newRow("16:9 into 4:3: letterbox")
        << 16.0 / 9.0 << 640 << 480 << 4.0 / 3.0 << QList<int>{640, 360, 0, 60};
    // 720 × 4/3 = 960 columns wide, with (1280 - 960) / 2 = 160 columns of bar at the left.
    QTest::newRow("4:3 into 16:9: pillarbox")
        << 4.0 / 3.0 << 1280 << 720 << 16.0 / 9.0 << QList<int>{960, 720, 160, 0};
    // 480 × 9/16 = 270 wide, which would centre at x = 185. The offset is 184 instead, leaving
    // even bars of 184 and 186.
    QTest::newRow("upright phone into 4:3, bars even")
        << 9.0 / 16.0 << 640 << 480 << 4.0 / 3.0 << QList<int>{270, 480, 184, 0};
    QTest::newRow("same shape fills")
        << 16.0 / 9.0 << 1280 << 720 << 16.0 / 9.0 << QList<int>{1280, 720, 0, 0};
    // 1.34 differs from 4/3 by about 0.5 %, so the picture fills the frame with no bars.
    QTest::newRow("under 1 % off fills")
        << 1.34 << 640 << 480 << 4.0 / 3.0 << QList<int>{640, 480, 0, 0};
    // The frame is shown at 16:9, so a 4:3 picture takes 3/4 of its 720 columns: 540 wide at x =
    // 90.
    QTest::newRow("4:3 into a 720x576 frame shown at 16:9")
        << 4.0 / 3.0 << 720 << 576 << 16.0 / 9.0 << QList<int>{540, 576, 90, 0};
    QTest::newRow("16:9 into a 720x576 frame shown at 16:9")
        << 16.0 / 9.0 << 720 << 576 << 16.0 / 9.0 << QList<int>{720, 576, 0, 0};
    // An aspect of 0 means the shape is unknown, and the picture fills the frame.
    QTest::newRow("unknown shape fills")
        << 0.0 << 320 << 240 << 4.0 / 3.0 << QList<int>{320, 240, 0, 0};
}

void TestEncoderParts::fitsPicturesKeepingTheirShape() {
    QFETCH(double, aspect);
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    QFETCH(double, frameAspect);
    QFETCH(QList<int>, placement);
    const Placement placed = FitPicture(aspect, frameWidth, frameHeight, frameAspect);
    QCOMPARE((QList<int>{placed.width, placed.height, placed.x, placed.y}), placement);
}

void TestEncoderParts::picturesAreMadeWholeUprightAndFitted() {
    // A camcorder's interlaced 16:9 DVD picture, a phone's upright clip and a
    // progressive clip of the frame's own shape, into a 640x480 frame.
    std::vector<InputFacts> inputs = Inputs({2.0, 2.0, 2.0});
    // Input 0 is anamorphic 16:9 (720/576 × 64/45) with the top field first, so it needs
    // deinterlacing and letterboxing.
    inputs[0].width = 720;
    inputs[0].height = 576;
    inputs[0].sarNum = 64;
    inputs[0].sarDen = 45;
    inputs[0].fieldOrder = "tt";
    inputs[1].width = 1920;
    inputs[1].height = 1080;
    // A quarter-turned 1920x1080 picture is 1080 wide and 1920 high once upright, a 9:16 shape.
    inputs[1].rotation = 90;
    inputs[1].fieldOrder = "progressive";
    const EncoderOptions options =
        ParseArguments(SplitArgs(QStringLiteral("a b c -o /out/j.avi -oac pcm -ovc lavc -lavcopts "
                                                "vcodec=mpeg4:autoaspect -vf scale=640:480")));
    // No concat list path or home folder is passed. They are only used when video is copied.
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs);
    const QString args = Joined(plan.args);
    // Fields are merged by bwdif with the parity taken from "tt" before the 640x360 scale. The pad
    // leaves (480 - 360) / 2 = 60 rows above.
    QVERIFY2(args.contains(
                 QLatin1String("[0:v:0]bwdif=mode=send_frame:parity=tff:deint=all,scale=640:360,"
                               "pad=640:480:0:60,setsar=1,fps=fps=30/1:start_time=0")),
             qPrintable(args));
    // ffmpeg turns the phone's picture upright as it reads it; upright, it is fitted.
    QVERIFY2(args.contains(QLatin1String("[1:v:0]scale=270:480,pad=640:480:184:0,setsar=1,")),
             qPrintable(args));
    // The third input is already 4:3, so it is scaled without a pad.
    QVERIFY2(args.contains(QLatin1String("[2:v:0]scale=640:480,setsar=1,")), qPrintable(args));
    // autoaspect: the frame is shown with square pixels, its own shape.
    QVERIFY2(!args.contains(QLatin1String("-aspect")), qPrintable(args));
    // 640/480 with square pixels gives 4:3.
    QCOMPARE(plan.frameAspect, 4.0 / 3.0);

    // A part that starts inside the phone's clip fits it the same way.
    const PartedPlan parted =
        BuildPartedPlan(plan, inputs, options.output, {"/p0", "/p1"}, "/sound", "/list");
    // runs[1] is the second picture part, which starts inside the phone's clip and must repeat the
    // same fit there.
    const QString second = Joined(parted.runs[1].args);
    QVERIFY2(second.contains(QLatin1String("scale=270:480,pad=640:480:184:0,setsar=1,")),
             qPrintable(second));
}

void TestEncoderParts::soundStartsWhereTheEncoderDelayEnds_data() {
    QTest::addColumn<QString>("audio");
    QTest::addColumn<int>("sourceRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("tail"); // what follows the joined sound

    QTest::newRow("MP3 at 44.1 kHz")
        << "-oac mp3lame" << 44100 << 44100 << "[joined];[joined]atrim=start_sample=1105[aout]";
    QTest::newRow("MP3 at 8 kHz, the same samples")
        << "-oac mp3lame" << 8000 << 8000 << "[joined];[joined]atrim=start_sample=1105[aout]";
    QTest::newRow("MP3 has no 96 kHz: 48 kHz")
        << "-oac mp3lame" << 96000 << 48000 << "[joined];[joined]atrim=start_sample=1105[aout]";
    QTest::newRow("AC-3") << "-oac lavc -lavcopts acodec=ac3" << 48000 << 48000
                          << "[joined];[joined]atrim=start_sample=256[aout]";
    QTest::newRow("MP2 has no 8 kHz: 16 kHz")
        << "-oac lavc" << 8000 << 16000 << "[joined];[joined]atrim=start_sample=481[aout]";
    QTest::newRow("WMA at 8 kHz, one short frame")
        << "-oac lavc -lavcopts acodec=wmav2" << 8000 << 8000
        << "[joined];[joined]atrim=start_sample=512[aout]";
    // PCM has no leading samples, so the concat output is labelled [aout] directly and is followed
    // by -map.
    QTest::newRow("PCM has no delay") << "-oac pcm" << 96000 << 96000 << "[aout] -map";
}

void TestEncoderParts::soundStartsWhereTheEncoderDelayEnds() {
    QFETCH(QString, audio);
    QFETCH(int, sourceRate);
    QFETCH(int, rate);
    QFETCH(QString, tail);
    std::vector<InputFacts> inputs = Inputs({1.0, 1.0});
    // Every input gets the rate of the row, so the only thing that can change it is the encoder's
    // own limits.
    for (InputFacts& input : inputs)
        input.sampleRate = sourceRate;
    const EncoderOptions options =
        ParseArguments(SplitArgs(QStringLiteral("a b -o /out/j.avi -ovc lavc ") + audio));
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs);
    // A rate the encoder lacks is raised to one it has: 96000 becomes 48000 for MP3, and 8000
    // becomes 16000 for MP2.
    QCOMPARE(plan.sampleRate, rate);
    const QString args = Joined(plan.args);
    QVERIFY2(args.contains(QLatin1String("concat=n=2:v=1:a=1[vout]") + tail), qPrintable(args));
    // Each input's sound is resampled to the chosen rate before the join.
    QVERIFY2(args.contains(QStringLiteral("aresample=%1:").arg(rate)), qPrintable(args));

    // Cut into parts, the sound run leaves out the same samples of all the sound.
    const PartedPlan parted =
        BuildPartedPlan(plan, inputs, options.output, {"/p0", "/p1"}, "/sound", "/list");
    // The sound run is the last of the runs, after every picture part.
    const QString sound = Joined(parted.runs.back().args);
    // In the sound-only run the trim is chained straight onto concat. For MP3 that gives
    // "concat=n=2:v=0:a=1,atrim=start_sample=1105[aout]", and for PCM "concat=n=2:v=0:a=1[aout]
    // -map".
    QVERIFY2(sound.contains(QLatin1String("concat=n=2:v=0:a=1") +
                            QString(tail)
                                .remove(QLatin1String("[joined];[joined]"))
                                .replace(QLatin1String("atrim"), QLatin1String(",atrim"))),
             qPrintable(sound));
}

// Each row gives an output path, the video encoder and the muxer that ContainerFor should pick.
void TestEncoderParts::containerFollowsExtension_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("videoEncoder");
    QTest::addColumn<QString>("muxer");
    QTest::newRow("avi") << "/v/a.avi"
                         << "mpeg4"
                         << "avi";
    QTest::newRow("mpg, MPEG-1") << "/v/a.mpg"
                                 << "mpeg1video"
                                 << "mpeg";
    // The extension is matched without regard to case, and .mpeg with MPEG-2 video goes to the vob
    // muxer, while .mpg with MPEG-1 goes to mpeg.
    QTest::newRow("mpeg, MPEG-2") << "/v/a.MPEG"
                                  << "mpeg2video"
                                  << "vob";
    QTest::newRow("vob") << "/v/a.vob"
                         << "mpeg2video"
                         << "vob";
    QTest::newRow("mp4") << "/v/a.mp4"
                         << "mpeg4"
                         << "mp4";
    QTest::newRow("mov") << "/v/a.mov"
                         << "mpeg4"
                         << "mov";
    QTest::newRow("wmv") << "/v/a.wmv"
                         << "wmv2"
                         << "asf";
    QTest::newRow("asf") << "/v/a.asf"
                         << "mpeg4"
                         << "asf";
    QTest::newRow("flv") << "/v/a.flv"
                         << "flv"
                         << "flv";
    // An extension it does not know falls back to avi.
    QTest::newRow("other") << "/v/a.mkv"
                           << "mpeg4"
                           << "avi";
    // Only the last path component is looked at, so a folder named like "v.mp4" does not count as
    // an extension.
    QTest::newRow("none, dotted folder") << "/v.mp4/a"
                                         << "mpeg4"
                                         << "avi";
}

void TestEncoderParts::containerFollowsExtension() {
    QFETCH(QString, output);
    QFETCH(QString, videoEncoder);
    QFETCH(QString, muxer);
    QCOMPARE(QString::fromStdString(
                 ContainerFor(output.toStdString(), videoEncoder.toStdString()).muxer),
             muxer);
}

// Each row gives a position in seconds and the value that should read back from the line, rounded
// to a tenth and never split into hours.
void TestEncoderParts::statusLineReadsBackAsPosition_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("shown");
    QTest::newRow("start") << 0.0 << 0.0;
    QTest::newRow("rounded to a tenth") << 12.34 << 12.3;
    QTest::newRow("past an hour") << 3725.0 << 3725.0;
}

void TestEncoderParts::statusLineReadsBackAsPosition() {
    QFETCH(double, seconds);
    QFETCH(double, shown);
    StatusFields fields;
    fields.seconds = seconds;
    fields.frames = long(seconds * 30);
    // The total is large enough to contain every position in the rows.
    fields.totalSeconds = 4000;
    fields.elapsedSeconds = 2;
    fields.videoKbps = 800;
    fields.audioKbps = 128;
    const QString line = QString::fromStdString(FormatStatusLine(fields));
    QVERIFY(line.startsWith(QLatin1String("Pos:")));
    QVERIFY(line.endsWith(QLatin1Char('\r')));
    // The video and audio bitrates appear together in brackets, video first.
    QVERIFY(line.contains(QLatin1String("[800:128]")));
    // The reader's rule: after "Pos:" up to the first "s".
    const QString afterPos = line.mid(4);
    // The position runs up to the first "s", as the reader takes it.
    const QString candidate = afterPos.left(afterPos.indexOf(QLatin1Char('s')));
    bool ok = false;
    // Blanks around the number are allowed by trimming, so the line may pad the position.
    QCOMPARE(candidate.trimmed().toDouble(&ok), shown);
    QVERIFY(ok);
}

void TestEncoderParts::progressSplitAnywhere() {
    QList<ProgressReport> reports;
    // Each finished report is appended to the list by the callback.
    ProgressReader reader([&](const ProgressReport& report) { reports << report; });
    // There are three blocks, each closed by a progress= line. The second block gives its time as
    // N/A.
    const std::string text =
        "frame=30\nfps=0.0\nout_time_us=1000000\ntotal_size=4096\nprogress=continue\n"
        "frame=60\nout_time_us=N/A\nprogress=continue\n"
        "frame=90\nout_time_us=3000000\nprogress=end\n";
    // The text is fed 7 bytes at a time, so keys, values and newlines are split across calls, and
    // the reader has to keep partial lines until they are complete.
    for (std::size_t i = 0; i < text.size(); i += 7)
        reader.feed(text.substr(i, 7));
    // One report per progress= line.
    QCOMPARE(reports.size(), 3);
    // out_time_us is in microseconds, so 1000000 becomes 1.0 s.
    QCOMPARE(reports.at(0).seconds, 1.0);
    QCOMPARE(reports.at(0).bytes, 4096LL);
    QCOMPARE(reports.at(1).seconds, 1.0); // "N/A" keeps the last position
    QCOMPARE(reports.at(1).frames, 60L);
    QCOMPARE(reports.at(2).seconds, 3.0);
    // ended is true only for the block closed by progress=end.
    QVERIFY(!reports.at(1).ended);
    QVERIFY(reports.at(2).ended);
}

// Each row gives ffmpeg's error text and the single message ExplainFfmpegFailure should make of
// it.
void TestEncoderParts::explainsFailures_data() {
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("message");
    QTest::newRow("PCM in MP4")
        << "[mp4 @ 0x5573f575d740] Could not find tag for codec pcm_s16le in stream #1, codec not "
           "currently supported in container\nCould not write header for output file #0 (incorrect "
           "codec parameters ?): Invalid argument\n"
        << "The audio codec pcm_s16le cannot be stored in the MP4 container";
    QTest::newRow("MPEG-4 in FLV") << "[flv @ 0x55cb18d73740] Codec mpeg4 is not supported in the "
                                      "official FLV specification,\n"
                                   << "The video codec mpeg4 cannot be stored in the FLV container";
    // The buffer underflow line is passed over, and the real error line is reported after "ffmpeg
    // failed: ".
    QTest::newRow("other failure, noise skipped")
        << "[mpeg @ 0x1] buffer underflow st=1 bufi=2062 size=2304\n"
           "[mp2 @ 0x2] Sampling rate 22050 is not allowed in mp2\n"
        << "ffmpeg failed: Sampling rate 22050 is not allowed in mp2";
}

void TestEncoderParts::explainsFailures() {
    QFETCH(QString, errorText);
    QFETCH(QString, message);
    // The plan carries only the encoders and the container, which are what the messages name.
    FfmpegPlan plan;
    plan.videoEncoder = "mpeg4";
    plan.audioEncoder = "pcm_s16le";
    // The container is picked to match the text: FLV when the text mentions flv, MP4 otherwise.
    plan.container =
        ContainerFor(errorText.contains(QLatin1String("flv")) ? "o.flv" : "o.mp4", "mpeg4");
    QCOMPARE(QString::fromStdString(ExplainFfmpegFailure(errorText.toStdString(), plan)), message);
}

// A missing file and a zero-length file both count as nothing written, while a file with content
// does not.
void TestEncoderParts::anEmptyOutputIsAFailure() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string empty = dir.filePath(QStringLiteral("empty.avi")).toStdString();
    const std::string written = dir.filePath(QStringLiteral("written.avi")).toStdString();
    // The temporary QFile is destroyed at the end of the statement, which closes the file and
    // leaves it empty but present.
    QVERIFY(QFile(QString::fromStdString(empty)).open(QIODevice::WriteOnly));
    QFile file(QString::fromStdString(written));
    // Four bytes are enough for the file to count as written.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
    file.close();
    QVERIFY(WroteNothing(dir.filePath(QStringLiteral("missing.avi")).toStdString()));
    QVERIFY(WroteNothing(empty));
    QVERIFY(!WroteNothing(written));
    // A device named as output holds nothing afterwards, yet was written.
    QVERIFY(!WroteNothing("/dev/null"));
}

void TestEncoderParts::copiedVideoJoinsThroughAFileList() {
    // Copied streams cannot be filtered: the concat demuxer reads a list whose
    // relative names would count from the list's own folder, and whose quotes
    // must survive a name like "Bob's clip.avi".
    const EncoderOptions options = ParseArguments(
        SplitArgs(QStringLiteral("in/Bob's clip.avi /v/b.avi -o /out/j.avi -ovc copy -oac pcm")));
    // Only the fields the copy path reads are set. Each input lasts 1.5 s by its format duration.
    std::vector<InputFacts> inputs(2);
    inputs[0].path = "in/Bob's clip.avi";
    inputs[1].path = "/v/b.avi";
    for (InputFacts& input : inputs) {
        input.hasVideo = true;
        input.width = 640;
        input.height = 480;
        input.frameRate = Rate{30, 1};
        input.formatDuration = 1.5;
    }
    // The last two arguments are the path of the list file and the folder that relative input
    // names are resolved against.
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs, "/tmp/list", "/home/ann");
    // The relative name is joined to the given folder. Its apostrophe is written as '\'' (close
    // the quote, escaped quote, reopen), and each entry starts with "file:".
    QCOMPARE(QString::fromStdString(plan.concatList),
             QStringLiteral("file 'file:/home/ann/in/Bob'\\''s clip.avi'\nfile 'file:/v/b.avi'\n"));
    // 1.5 + 1.5 s, taken from the inputs' format durations.
    QCOMPARE(plan.totalSeconds, 3.0);
    const QStringList args = [&] {
        QStringList list;
        for (const std::string& arg : plan.args)
            list << QString::fromStdString(arg);
        return list;
    }();
    // The list is read with the concat demuxer. -safe 0 lets it take the absolute "file:" entries.
    QVERIFY(
        args.join(QLatin1Char(' ')).contains(QLatin1String("-f concat -safe 0 -i file:/tmp/list")));
    // The video is copied while the sound is still encoded, to PCM here.
    QVERIFY(args.join(QLatin1Char(' ')).contains(QLatin1String("-c:v copy -c:a pcm_s16le")));
}

// With copied sound there is a single -vf chain, not a filter graph per input, and the first input
// decides its fit.
void TestEncoderParts::copiedSoundKeepsThePictureShape() {
    // With the sound copied one chain fits every picture, as the first asks.
    const EncoderOptions options = ParseArguments(
        SplitArgs(QStringLiteral("a b -o /out/j.avi -ovc lavc -oac copy -vf scale=640:480")));
    std::vector<InputFacts> inputs = Inputs({1.0, 1.0});
    // A 16:9 first input into 640x480 gives scale 640:360 with 60 rows of bar above.
    inputs[0].width = 1280;
    inputs[0].height = 720;
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs, "/tmp/list", "/home/ann");
    QVERIFY2(Joined(plan.args).contains(
                 QLatin1String("-vf scale=640:360,pad=640:480:0:60,setsar=1,fps=30/1")),
             qPrintable(Joined(plan.args)));
}

// Each row gives the options, the length of each of two inputs, the processor count and a forced
// part count (0 for none), with the number of parts expected from PartsFor.
void TestEncoderParts::partsForAJob_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<double>("seconds"); // of each of two inputs
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("forced"); // 0: not forced
    QTest::addColumn<int>("parts");

    const QString mpeg4 = QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000 -oac pcm");
    const QString conversion = QStringLiteral("-oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480");
    QTest::newRow("a short job is one run") << mpeg4 << 3.0 << 2 << 0 << 1;
    QTest::newRow("a long job, a part per processor") << mpeg4 << 30.0 << 2 << 0 << 2;
    QTest::newRow("a long conversion too") << conversion << 30.0 << 2 << 0 << 2;
    // Sixteen processors still give only four parts.
    QTest::newRow("at most four parts") << mpeg4 << 30.0 << 16 << 0 << 4;
    QTest::newRow("one processor") << mpeg4 << 30.0 << 1 << 0 << 1;
    QTest::newRow("H.264 reorders frames across a cut")
        << QStringLiteral("-ovc lavc -lavcopts vcodec=libx264 -oac pcm") << 30.0 << 2 << 0 << 1;
    QTest::newRow("an MPEG program stream")
        << QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg2video -oac lavc -o /out/j.mpg") << 30.0
        << 2 << 0 << 1;
    QTest::newRow("copied video is not filtered")
        << QStringLiteral("-ovc copy -oac pcm") << 30.0 << 2 << 0 << 1;
    QTest::newRow("forced on a short job") << mpeg4 << 3.0 << 2 << 3 << 3;
    QTest::newRow("forced to one run") << mpeg4 << 30.0 << 2 << 1 << 1;
    // Two inputs of 0.1 s are 3 frames each, so 64 parts asked for become 6, one per frame.
    QTest::newRow("never more parts than frames") << mpeg4 << 0.1 << 2 << 64 << 6;
}

void TestEncoderParts::partsForAJob() {
    QFETCH(QString, options);
    QFETCH(double, seconds);
    QFETCH(int, processors);
    QFETCH(int, forced);
    QFETCH(int, parts);
    // "-o /out/j.avi" is added only when the row does not name its own output, such as the .mpg
    // row.
    const EncoderOptions parsed = ParseArguments(SplitArgs(
        QStringLiteral("a b ") + options +
        (options.contains(QLatin1String("-o ")) ? QString() : QStringLiteral(" -o /out/j.avi"))));
    const std::vector<InputFacts> inputs = Inputs({seconds, seconds});
    const FfmpegPlan plan = BuildFfmpegPlan(parsed, inputs, "/tmp/list", "/home/ann");
    // A forced value of 0 is passed as no value at all, which leaves the choice to the plan and
    // the processor count.
    QCOMPARE(PartsFor(plan, processors, forced ? std::optional<int>(forced) : std::nullopt), parts);
}

void TestEncoderParts::partsCutThePictureAndKeepTheSoundWhole() {
    // Three inputs of 300, 300 and 301 frames, the middle one silent, in two
    // parts: the cut at frame 472 (half of 901, and 22 frames more for the
    // second part's entry) falls at 5.73 s into the middle input, which the
    // second part enters at 3 s (90 frames) rather than decode from its start.
    const EncoderOptions options = ParseArguments(SplitArgs(
        QStringLiteral("a b c -o /out/j.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000 "
                       "-oac mp3lame -lameopts vbr=2:q=6")));
    // The three inputs have 300, 300 and 301 frames. The middle one has no sound.
    const std::vector<InputFacts> inputs = Inputs({10.0, 10.0, 301 / 30.0}, {true, false, true});
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs);
    const PartedPlan parted =
        BuildPartedPlan(plan, inputs, options.output, {"/p0", "/p1"}, "/sound", "/list");

    // There are two picture parts, and runs holds a third entry for the sound.
    QCOMPARE(parted.parts(), std::size_t(2));
    const QString first = Joined(parted.runs[0].args);
    const QString second = Joined(parted.runs[1].args);
    const QString sound = Joined(parted.runs[2].args);
    // Each part reads only the inputs its frames come from.
    QVERIFY2(first.contains(QLatin1String("-i file:/in/0.avi -i file:/in/1.avi -filter_complex")),
             qPrintable(first));
    QVERIFY2(
        second.contains(QLatin1String("-ss 3 -i file:/in/1.avi -i file:/in/2.avi -filter_complex")),
        qPrintable(second));
    // The first part stops input 1 at frame 172, since 472 - 300 = 172.
    QVERIFY2(first.contains(QLatin1String("[1:v:0]")) &&
                 first.contains(QLatin1String("trim=end_frame=172[v1]")),
             qPrintable(first));
    // Entered 90 frames in, input 1's frames 172 to 300 become 82 to 210.
    QVERIFY2(
        second.contains(QLatin1String("trim=start_frame=82:end_frame=210,setpts=PTS-STARTPTS[v0]")),
        qPrintable(second));
    QVERIFY2(second.contains(QLatin1String("trim=end_frame=301[v1]")), qPrintable(second));
    // 472 frames for the first part, and 128 + 301 = 429 for the second, so 901 together.
    QCOMPARE(parted.runs[0].seconds, 472 / 30.0);
    QCOMPARE(parted.runs[1].seconds, 429 / 30.0);
    // Pictures only, one thread each, in the output's container.
    for (const QString& part : {first, second}) {
        QVERIFY(part.contains(QLatin1String("-map [vout] -c:v mpeg4")));
        QVERIFY(!part.contains(QLatin1String("-c:a")));
        QVERIFY(part.contains(QLatin1String("-threads 1")));
        QVERIFY(part.contains(QLatin1String("-progress pipe:1")));
    }
    // Each part is written in the output's container to its own path.
    QVERIFY(first.endsWith(QLatin1String("-f avi -y file:/p0")));
    QVERIFY(second.endsWith(QLatin1String("-f avi -y file:/p1")));

    // The sound is one run over every input: the silent one read from nowhere.
    QCOMPARE(parted.runs[2].seconds, 0.0);
    // The silent input is not read. In this run its sound comes from anullsrc, and [1:a:0] refers
    // to the run's second file input, 2.avi.
    QVERIFY2(sound.contains(QLatin1String("-i file:/in/0.avi -i file:/in/2.avi -filter_complex")),
             qPrintable(sound));
    QVERIFY2(sound.contains(QLatin1String("[1:a:0]")) &&
                 sound.contains(QLatin1String("anullsrc")) &&
                 !sound.contains(QLatin1String("[2:a:0]")),
             qPrintable(sound));
    // The three stretches of sound are joined and then trimmed once, by MP3's 1105 leading
    // samples.
    QVERIFY(sound.contains(QLatin1String(
        "concat=n=3:v=0:a=1,atrim=start_sample=1105[aout] -map [aout] -c:a libmp3lame")));
    QVERIFY(sound.endsWith(QLatin1String("-f avi -y file:/sound")));

    // The parts one after another, the sound beside them, copied.
    QCOMPARE(QString::fromStdString(parted.partList),
             QStringLiteral("file 'file:/p0'\nfile 'file:/p1'\n"));
    // The parts listed one after another are copied as the video and the sound file as the audio,
    // with no re-encoding.
    QCOMPARE(Joined(parted.assembly),
             QStringLiteral("-hide_banner -nostdin -loglevel error -nostats -f concat -safe 0 -i "
                            "file:/list -i file:/sound -map 0:v:0 -map 1:a:0 -c copy "
                            "-max_muxing_queue_size 4096 -f avi -y file:/out/j.avi"));
}

// Each row gives the input lengths, their container and codec, the number of parts asked for and
// the seconds of the parts made.
void TestEncoderParts::cutsStayOutOfInputsThatCannotBeEntered_data() {
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<QString>("container"); // of every input
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QList<double>>("partSeconds");

    const QString mpeg = QStringLiteral("mpeg");
    const QString h264 = QStringLiteral("h264");
    // With 26 s in total, a middle cut would fall inside the 12 s input, so it moves to that
    // input's nearer end, giving 10 s and 16 s.
    QTest::newRow("H.264 in MPEG streams: the cut moves to the nearer end")
        << QList<double>{10.0, 12.0, 4.0} << mpeg << h264 << 2 << QList<double>{10.0, 16.0};
    QTest::newRow("one such stream is one part")
        << QList<double>{20.0} << mpeg << h264 << 2 << QList<double>{20.0};
    // Four parts are asked for, but the cuts at the ends of the long input meet, leaving three.
    QTest::newRow("cuts that meet merge")
        << QList<double>{5.0, 30.0, 5.0} << mpeg << h264 << 4 << QList<double>{5.0, 30.0, 5.0};
    // A part that enters an input has 1.5 s of the picture less to encode,
    // shared out among the parts before it.
    QTest::newRow("MPEG-2 is cheap to read from the start: cut anywhere")
        << QList<double>{20.0} << mpeg << "mpeg2video" << 2
        << QList<double>{322 / 30.0, 278 / 30.0};
    // 600 frames are split as 183 + 3 × 139.
    QTest::newRow("AVI: cut anywhere")
        << QList<double>{20.0} << "avi" << h264 << 4
        << QList<double>{183 / 30.0, 139 / 30.0, 139 / 30.0, 139 / 30.0};
    QTest::newRow("MP4 too, even near an input's start")
        << QList<double>{9.0, 11.0} << "mov,mp4,m4a,3gp,3g2,mj2" << h264 << 2
        << QList<double>{322 / 30.0, 278 / 30.0};
    QTest::newRow("a cut between two inputs enters none: equal parts")
        << QList<double>{10.0, 10.0} << "avi" << h264 << 2 << QList<double>{10.0, 10.0};
    // After a seek into a picture that skips frames ffmpeg gave its frames
    // times a tick late: such an input is read from its start, or not cut.
    QTest::newRow("an MPEG-4 AVI that skips frames: read from its start")
        << QList<double>{20.0} << "avi skipping"
        << "mpeg4" << 2 << QList<double>{322 / 30.0, 278 / 30.0};
    QTest::newRow("an H.264 AVI that skips frames: not cut")
        << QList<double>{20.0} << "avi skipping" << h264 << 2 << QList<double>{20.0};
}

void TestEncoderParts::cutsStayOutOfInputsThatCannotBeEntered() {
    QFETCH(QList<double>, seconds);
    QFETCH(QString, container);
    QFETCH(QString, codec);
    QFETCH(int, asked);
    QFETCH(QList<double>, partSeconds);
    const EncoderOptions options = ParseArguments(
        SplitArgs(QStringLiteral("a -o /out/j.avi -ovc lavc -lavcopts vcodec=mpeg4 -oac pcm")));
    std::vector<InputFacts> inputs = Inputs(seconds);
    // A " skipping" suffix on the container marks inputs whose picture skips frames.
    const bool skips = container.endsWith(QLatin1String(" skipping"));
    for (InputFacts& input : inputs) {
        // Only the first word of the container text is the format name.
        input.formatName = container.section(QLatin1Char(' '), 0, 0).toStdString();
        input.videoCodec = codec.toStdString();
        if (skips)
            input.timedPictureSpan = double(input.videoPackets) / 30;
        if (container == QLatin1String("mpeg"))
            input.videoTimeBase = Rate{1, 90000};
    }
    const FfmpegPlan plan = BuildFfmpegPlan(options, inputs);
    const PartedPlan parted =
        BuildPartedPlan(plan, inputs, options.output,
                        std::vector<std::string>(std::size_t(asked), "/p"), "/s", "/l");
    QList<double> made;
    // parts() counts only the picture runs, not the sound run that follows them.
    for (std::size_t i = 0; i < parted.parts(); ++i) {
        made << parted.runs[i].seconds;
        if (skips)
            QVERIFY(!Joined(parted.runs[i].args).contains(QLatin1String("-ss ")));
    }
    QCOMPARE(made, partSeconds);
}

// The second child fails after 0.2 s with exit code 3. The first would sleep 30 s, and exec makes
// sleep the process itself.
void TestEncoderParts::childrenRunTogetherAndFailTogether() {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> said(2);
    // The callback adds each chunk of stdout to the entry for that child's index.
    const std::vector<ChildResult> results = RunTogether(
        {{"sh", "-c", "echo waiting; exec sleep 30"},
         {"sh", "-c", "sleep 0.2; echo broken >&2; exit 3"}},
        [&](std::size_t i, const std::string& chunk) { said[i] += chunk; }, nullptr, 100);
    // The failure ends the job at once: the sleeper is killed, not waited for.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(results.size(), std::size_t(2));
    // The killed child reports -1, the failed one its own code.
    QCOMPARE(results[0].exitCode, -1);
    QCOMPARE(results[1].exitCode, 3);
    // What the sleeper printed before it was killed is still delivered.
    QCOMPARE(QString::fromStdString(said[0]), QStringLiteral("waiting\n"));
    // The failing child's stderr ends up in errorText.
    QCOMPARE(QString::fromStdString(results[1].errorText), QStringLiteral("broken\n"));

    // With no callback, stdout is still collected into outputText.
    const std::vector<ChildResult> fine =
        RunTogether({{"true"}, {"sh", "-c", "echo done"}}, nullptr, nullptr, 100);
    QCOMPARE(fine[0].exitCode, 0);
    QCOMPARE(fine[1].exitCode, 0);
    QCOMPARE(QString::fromStdString(fine[1].outputText), QStringLiteral("done\n"));
}

void TestEncoderParts::scratchFilesHaveNoName() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // The scratch file lives only inside this block, while the folder outlives it.
        ScratchFile scratch(folder.path().toStdString());
        QVERIFY(scratch.isOpen());
        QVERIFY(scratch.write("longer text first"));
        // Only the second write is read back, so each write replaces what the file held before and
        // the longer first text leaves nothing behind.
        QVERIFY(scratch.write("file 'a'\n"));
        // A child reads it through the inherited descriptor.
        const ChildResult read = RunAndCapture({"cat", scratch.path()});
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(QString::fromStdString(read.outputText), QStringLiteral("file 'a'\n"));
        // The folder stays empty, hidden entries included, so the file never has a name in it.
        QVERIFY(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
    // A folder that does not exist leaves the scratch file unopened.
    QVERIFY(!ScratchFile(folder.filePath(QStringLiteral("no such folder")).toStdString()).isOpen());
    QCOMPARE(QString::fromStdString(FolderOf("/out/j.avi")), QStringLiteral("/out"));
    // A bare name gives ".", and a file at the root gives "/".
    QCOMPARE(QString::fromStdString(FolderOf("j.avi")), QStringLiteral("."));
    QCOMPARE(QString::fromStdString(FolderOf("/j.avi")), QStringLiteral("/"));
}

// Runs the cases on a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestEncoderParts)
#include "test_encoderParts.moc"
