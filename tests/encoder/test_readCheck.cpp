// Whether the encoder notices an input it cannot read whole: its rules on
// made-up data, then the built encoder (asapi.dll) on generated clips, clean
// ones of every input type (never refused) and damaged ones (refused with a
// reason, leaving nothing behind), in one run and in parts.

#include "encoder/readCheck.h"
#include "tests/support/testAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace encoder;

namespace {

// Builds the encoder's path by plain concatenation, so buildAppDir must end with a separator.
// initTestCase stops the whole run when no file exists there.
QString EncoderPath() {
    return TestAppDir::buildAppDir() + QStringLiteral("asapi.dll");
}

// Conversion options added after "-o" and the output path in every encoder run. Clean, damaged and
// split inputs are therefore converted the same way, and only the input decides the outcome.
const QStringList kConversion =
    QStringList{QStringLiteral("-oac"), QStringLiteral("mp3lame"),      QStringLiteral("-ovc"),
                QStringLiteral("lavc"), QStringLiteral("-ofps"),        QStringLiteral("30"),
                QStringLiteral("-vf"),  QStringLiteral("scale=640:480")};

struct Run {
    // Stays -1 when the run timed out or ended abnormally, so a hang or crash reads neither as
    // success (0) nor as a refusal (1).
    int exitCode = -1;
    QString lastLine; // of standard output and error together, as Corvane reads them
    // Kept apart from the combined text so the damaged-input checks can require standard error to
    // hold exactly one line, the reason.
    QByteArray error;
};

// Runs the encoder as Corvane does, output and error in one stream, cut into
// `parts` parts (1: one run).
Run RunEncoder(const QStringList& args, int parts) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The part count reaches the encoder only through this variable, added on top of the inherited
    // environment. A value of 1 means one run.
    environment.insert(QStringLiteral("CORVANE_ENCODER_PARTS"), QString::number(parts));
    process.setProcessEnvironment(environment);
    process.start(EncoderPath(), args);
    Run run;
    // Each conversion gets two minutes. On timeout the process is killed and waited for, so no
    // encoder outlives the test, and the default Run (exit code -1, empty last line) is returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.error = process.readAllStandardError();
    // Standard output comes first and standard error after it, so whenever anything reached
    // standard error, the last line is taken from it.
    const QString all = QString::fromUtf8(process.readAllStandardOutput() + run.error);
    // Splitting on both CR and LF also separates lines that were rewritten in place with a bare
    // carriage return, and the empty pieces from CRLF pairs are dropped. Example: "a\r\nb\r" gives
    // "a" and "b", so the last line is "b".
    const QStringList lines =
        all.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    run.lastLine = lines.isEmpty() ? QString() : lines.last().trimmed();
    return run;
}

// A two-second clip from ffmpeg's test sources; `video` replaces the picture
// source (for a variable frame rate), `sound` adds a tone.
bool MakeClip(const QString& path, bool sound, const QStringList& codecArgs, QString* error,
              const QString& video = QStringLiteral("testsrc2=s=320x240:r=25:d=2")) {
    // -y overwrites an old file, and loglevel error keeps ffmpeg quiet on success, so any text
    // read later is a failure message. Both inputs are generated lavfi sources, not files.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"),        QStringLiteral("-y"),
                     QStringLiteral("-f"),           QStringLiteral("lavfi"),
                     QStringLiteral("-i"),           video};
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=f=440:r=48000:d=2");
    // Codec options go after every input and just before the path, so ffmpeg applies them to the
    // output file.
    args << codecArgs << path;
    QProcess ffmpeg;
    // Merged channels let one readAll collect everything ffmpeg printed. That text is written to
    // *error only when the run fails.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // Success needs three things: ffmpeg finishes within a minute, exits normally and returns 0.
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    if (!ok)
        *error = QString::fromUtf8(ffmpeg.readAll());
    return ok;
}

// Keeps the first `fraction` of a file's bytes.
bool CutOff(const QString& path, double fraction) {
    QFile file(path);
    // Resizes by path without opening the file, and the new size is truncated toward zero.
    // Example: 100000 bytes at 0.4 keeps 40000. Returns false if the resize fails.
    return file.resize(qint64(double(QFileInfo(path).size()) * fraction));
}

// Writes `bytes` random bytes (always the same ones) over the middle of a file.
bool Scramble(const QString& path, int bytes) {
    QFile file(path);
    // Seeks to half the size, rounded down. Returns false when the file can't be opened for
    // reading and writing or the seek fails.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() / 2))
        return false;
    // A fixed seed makes every run write the same noise, so a failing row can be reproduced.
    QRandomGenerator random(20261212);
    QByteArray noise(bytes, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    // Overwrites bytes in place and succeeds only when all of them were written. A file shorter
    // than the noise past its middle grows.
    return file.write(noise) == bytes;
}

// Half the frames of the first 1.3 s dropped: an AVI stores no packet for a
// dropped frame, so counting its packets falls short and the packets' times
// must be asked.
const QString kVfrPicture =
    QStringLiteral("testsrc2=s=320x240:r=30:d=2,select='lt(mod(n,4),2)+between(n,40,59)'");

// --- MPEG program stream pieces for the tail rule.

QByteArray Mpeg2Pack() {
    // Pack headers used exactly as given: 14 bytes for the MPEG-2 one and 12 for the MPEG-1 one.
    // Having both lets the rows cover both kinds of stream.
    return QByteArray::fromHex("000001BA440004000401018003F8");
}
QByteArray Mpeg1Pack() {
    return QByteArray::fromHex("000001BA2100010001800001");
}
// Builds a packet in this order: the three-byte start-code prefix, the stream id, a two-byte
// big-endian payload length, then the payload filled with 0xAB. Example: Packet(2000) has length
// bytes 0x07 0xD0 and is 2006 bytes in all.
QByteArray Packet(int payload, char streamId = char(0xE0)) {
    QByteArray packet = QByteArray::fromHex("000001");
    packet += streamId;
    packet += char(payload >> 8);
    packet += char(payload & 0xFF);
    return packet + QByteArray(payload, char(0xAB));
}

} // namespace

// QTest runs these slots in declaration order. The pure rule checks come first, then the checks
// that need ffmpeg and the built encoder.
class TestReadCheck final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void fallsShort_data();
    void fallsShort();
    void countFallsShort_data();
    void countFallsShort();
    void programStreamEnd_data();
    void programStreamEnd();
    void damageWatch_data();
    void damageWatch();
    void runInputs();

    void cleanInputsPass_data();
    void cleanInputsPass();
    void damagedInputsFail_data();
    void damagedInputsFail();
    void programStreamSplitAtAPackPasses();

private:
    // Path of a file inside the folder shared by the whole test object.
    QString clip(const QString& name) const { return m_dir.filePath(name); }

    // One folder for the whole object, so a clip made for one row is found and reused by later
    // rows and functions. It is removed when the object is destroyed.
    QTemporaryDir m_dir;
};

// If either check fails here, QTest skips every other function. That happens when the folder can't
// be created or the built encoder is absent.
void TestReadCheck::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(EncoderPath()));
}

void TestReadCheck::fallsShort_data() {
    QTest::addColumn<double>("read");
    QTest::addColumn<double>("declared");
    QTest::addColumn<bool>("expected");
    QTest::newRow("whole") << 9.1 << 9.1 << false;
    QTest::newRow("a frame more than declared") << 9.14 << 9.1 << false;
    QTest::newRow("rounding of a short clip") << 1.6 << 2.0 << false;
    QTest::newRow("more than half a second of a short clip") << 1.4 << 2.0 << true;
    QTest::newRow("a second of a minute is within 2 %") << 59.0 << 60.0 << false;
    QTest::newRow("beyond 2 % of a minute") << 58.7 << 60.0 << true;
    QTest::newRow("the issue's example") << 6.9 << 9.1 << true;
    // A negative value on either side marks an unknown length, which is never judged short.
    QTest::newRow("nothing read is unknown") << -1.0 << 9.1 << false;
    QTest::newRow("no declared length") << 2.0 << -1.0 << false;
}

void TestReadCheck::fallsShort() {
    QFETCH(double, read);
    QFETCH(double, declared);
    QFETCH(bool, expected);
    QCOMPARE(FallsShort(ReadLength{read, declared}), expected);
}

// Rows for CountFallsShort, where the first value comes from counting frames at the given rate. At
// 30 fps one missing frame (0.033 s) passes and two (0.067 s) fail. A count longer than the
// declared length passes.
void TestReadCheck::countFallsShort_data() {
    QTest::addColumn<double>("counted");
    QTest::addColumn<double>("declared");
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("expected");
    QTest::newRow("AVI declares a frame more") << 2.0 << 2.0 + 1.0 / 30 << 30 << false;
    QTest::newRow("an MPEG picture declared shorter than counted") << 1.0 << 0.96 << 25 << false;
    QTest::newRow("a millisecond of Matroska rounding") << 2.0 << 2.001 << 30 << false;
    QTest::newRow("two frames dropped") << 2.0 << 2.0 + 2.0 / 30 << 30 << true;
    // Matches kVfrPicture: it keeps 20 of the first 40 frames and all 20 after them. Counting
    // those 40 frames at 30 fps gives 1.333 s against the declared 2.0.
    QTest::newRow("a third of the frames dropped") << 1.333 << 2.0 << 30 << true;
    // At one frame a second a frame and a half is beyond the half second
    // the damage check allows, so the times are asked before it judges.
    QTest::newRow("a slide show a second short") << 9.0 << 10.0 << 1 << true;
    // -1 again means unknown, so nothing is judged short.
    QTest::newRow("no count") << -1.0 << 2.0 << 30 << false;
    QTest::newRow("no declared length") << 1.0 << -1.0 << 30 << false;
}

void TestReadCheck::countFallsShort() {
    QFETCH(double, counted);
    QFETCH(double, declared);
    QFETCH(int, fps);
    QFETCH(bool, expected);
    QCOMPARE(CountFallsShort(ReadLength{counted, declared}, Rate{fps, 1}), expected);
}

void TestReadCheck::programStreamEnd_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("cutOff");
    // The tail starts somewhere inside a packet.
    const QByteArray lead(300, char(0xAB));
    // Two packs, each followed by packets; the last packet has another stream id. The stream ends
    // exactly where a packet ends.
    const QByteArray whole =
        lead + Mpeg2Pack() + Packet(2000) + Mpeg2Pack() + Packet(1500) + Packet(400, char(0xC0));
    QTest::newRow("ends after a whole packet") << whole << false;
    QTest::newRow("ends with the end code") << whole + QByteArray::fromHex("000001B9") << false;
    // Dropping the last 150 bytes lands inside the final packet, which is 6 + 400 bytes long.
    QTest::newRow("cut inside a packet") << whole.left(whole.size() - 150) << true;
    // Five bytes of Packet(10) keep the start code and the id but only one of the two length
    // bytes.
    QTest::newRow("cut inside a packet's length") << whole + Packet(10).left(5) << true;
    QTest::newRow("cut inside a pack header") << whole + Mpeg2Pack().left(9) << true;
    QTest::newRow("cut after a start code's first bytes")
        << whole + QByteArray::fromHex("000001") << true;
    const QByteArray mpeg1 = lead + Mpeg1Pack() + Packet(2000) + Mpeg1Pack() + Packet(2000);
    QTest::newRow("MPEG-1 whole") << mpeg1 << false;
    QTest::newRow("MPEG-1 cut inside a packet") << mpeg1.left(mpeg1.size() - 1000) << true;
    // Trailing zero bytes, whether 100 or just 2, are expected to read as padding, not as a cut.
    QTest::newRow("zero padding after the last packet") << whole + QByteArray(100, '\0') << false;
    QTest::newRow("two padding bytes after the last packet")
        << whole + QByteArray(2, '\0') << false;
    // With no pack header anywhere the rule has nothing to follow and reports no cut.
    QTest::newRow("no packs") << QByteArray(5000, char(0x42)) << false;
    // Bytes in a payload that look like a pack: the real chain behind decides.
    const QByteArray lookAlike = QByteArray(40, char(0xAB)) + Mpeg2Pack() + QByteArray(30, 'x');
    // The 30 'x' bytes after the look-alike pack start no packet, so the verdict has to come from
    // the real stream that follows.
    QTest::newRow("a pack look-alike before a whole stream") << lookAlike + whole << false;
    QTest::newRow("a pack look-alike before a cut stream")
        << lookAlike + whole.left(whole.size() - 150) << true;
}

void TestReadCheck::programStreamEnd() {
    QFETCH(QByteArray, tail);
    QFETCH(bool, cutOff);
    // toStdString keeps every byte, including the zero-padding rows.
    QCOMPARE(ProgramStreamEndsInsideAPacket(tail.toStdString()), cutOff);
}

// Rows for DamageWatch. The chunks are fed in order, as they would arrive from the process. Each
// input gets its path and one flag. nameFiles asks for reasons that name a file. The reason column
// is the expected message, empty for none.
void TestReadCheck::damageWatch_data() {
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QList<bool>>("reportsCount");
    QTest::addColumn<bool>("nameFiles");
    QTest::addColumn<QString>("reason");
    const QStringList one{QStringLiteral("/clips/a.avi")};
    const QStringList two{QStringLiteral("/clips/a.avi"), QStringLiteral("/clips/b.mp4")};
    const QStringList withStream{QStringLiteral("/clips/a.avi"), QStringLiteral("/clips/b.vob")};
    const QString decodeFailed = QStringLiteral(
        "Error while decoding stream #%1:0: Invalid data found when processing input\n");
    // Warnings that ffmpeg prints for sound files must not be taken as damage.
    QTest::newRow("harmless complaints")
        << QStringList{QStringLiteral("[mp4 @ 0x55d0] Past duration 0.999 too large\n"
                                      "[mpeg @ 0x55d0] buffer underflow st=0 bufi=4096\n"
                                      "[avi @ 0x55d0] non monotonically increasing dts to "
                                      "muxer in stream 1\n")}
        << one << QList<bool>{true} << false << QString();
    // A report split across two feed calls must still be recognised, so the watch has to join text
    // across chunks.
    QTest::newRow("a decoder error cut across chunks")
        << QStringList{QStringLiteral("[mpeg4 @ 0x55d0] Err"), QStringLiteral("or at MB: 1234\n")}
        << one << QList<bool>{true} << false
        << QStringLiteral("the file is damaged: part of it cannot be decoded");
    QTest::newRow("missing data")
        << QStringList{QStringLiteral("[mov,mp4 @ 0x55d0] stream 1, offset 0x15b39: partial "
                                      "file\r\n")}
        << one << QList<bool>{true} << false
        << QStringLiteral("the file is cut off or damaged: part of its data is missing");
    // A report with no line end is only seen on finish(), which is why damageWatch calls it before
    // reason().
    QTest::newRow("a last line without its end")
        << QStringList{QStringLiteral("[mp3float @ 0x55d0] Header missing")} << one
        << QList<bool>{true} << false
        << QStringLiteral("the file is damaged: part of it cannot be decoded");
    // ffmpeg's "stream #1:0" refers to the second input, so the reason names b.mp4, by file name
    // only.
    QTest::newRow("several inputs, named by ffmpeg's number")
        << QStringList{QStringLiteral("[h264 @ 0x55d0] Invalid NAL unit size (2116 > 1672).\n") +
                       decodeFailed.arg(1)}
        << two << QList<bool>{true, true} << true
        << QStringLiteral("'b.mp4' is damaged: part of it cannot be decoded");
    // Several inputs and no input number in the report, so the reason can only say "one of the
    // files".
    QTest::newRow("several inputs, not named by the report")
        << QStringList{QStringLiteral("[mpeg4 @ 0x55d0] Error at MB: 77\n")} << two
        << QList<bool>{true, true} << true
        << QStringLiteral("one of the files is damaged: part of it cannot be decoded");
    // With nameFiles set and a single input, the reason names that input even though the report
    // gives no number.
    QTest::newRow("a part of a job of several inputs that reads one")
        << QStringList{QStringLiteral("[mpeg4 @ 0x55d0] ac-tex damaged at 14 7\n")} << one
        << QList<bool>{true} << true
        << QStringLiteral("'a.avi' is damaged: part of it cannot be decoded");
    // A program stream split at any byte starts and ends with pieces of frames.
    QTest::newRow("a program stream's reports")
        << QStringList{QStringLiteral("[mp2 @ 0x55d0] Header missing\n"
                                      "[mpeg2video @ 0x55d0] ac-tex damaged at 34 28\n") +
                       decodeFailed.arg(0)}
        << QStringList{QStringLiteral("/clips/VTS_01_2.VOB")} << QList<bool>{false} << false
        << QString();
    // The .vob entry has its flag off, and a report numbered for it is expected to give no reason.
    QTest::newRow("several inputs, a report about the program stream")
        << QStringList{decodeFailed.arg(1)} << withStream << QList<bool>{true, false} << true
        << QString();
    // A report tied to no input is expected to give no reason when one of the inputs has its flag
    // off.
    QTest::newRow("several inputs, a report about no input in particular")
        << QStringList{QStringLiteral("[mpeg2video @ 0x55d0] ac-tex damaged at 34 28\n")}
        << withStream << QList<bool>{true, false} << true << QString();
    // A later report about input 0 still counts after one about the program stream, so a.avi is
    // named.
    QTest::newRow("several inputs, the other one named after the program stream")
        << QStringList{decodeFailed.arg(1), decodeFailed.arg(0)} << withStream
        << QList<bool>{true, false} << true
        << QStringLiteral("'a.avi' is damaged: part of it cannot be decoded");
}

void TestReadCheck::damageWatch() {
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, inputs);
    QFETCH(QList<bool>, reportsCount);
    QFETCH(bool, nameFiles);
    QFETCH(QString, reason);
    // Each entry pairs a path with its flag, in ffmpeg's input order, so a report's input number
    // indexes this list.
    std::vector<DamageWatch::Input> watched;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        watched.push_back({inputs.at(i).toStdString(), reportsCount.at(i)});
    DamageWatch watch(watched, nameFiles);
    for (const QString& chunk : chunks)
        watch.feed(chunk.toStdString());
    // Called after the last feed and before reason(), so a final line without its end is still
    // judged.
    watch.finish();
    const std::optional<std::string> found = watch.reason();
    // No reason is compared as an empty string, matching the rows that expect none.
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), reason);
}

// RunInputs is expected to return every -i path in order with "file:" removed, keeping a colon
// inside the name. Options and the output path are ignored.
void TestReadCheck::runInputs() {
    const std::vector<std::string> filtered{"-hide_banner",
                                            "-ss",
                                            "2",
                                            "-i",
                                            "file:/clips/a:b.avi",
                                            "-i",
                                            "file:/clips/c.mp4",
                                            "-filter_complex",
                                            "[0:v:0]scale=1:1[v]",
                                            "-f",
                                            "avi",
                                            "-y",
                                            "file:/out/x.avi"};
    QCOMPARE(RunInputs(filtered), (std::vector<std::string>{"/clips/a:b.avi", "/clips/c.mp4"}));
    const std::vector<std::string> listed{
        "-f", "concat", "-safe",          "0", "-i", "file:/proc/self/fd/5", "-c", "copy",
        "-f", "avi",    "file:/out/x.avi"};
    // For a concat list read through a descriptor, the expected result is one empty entry, not the
    // descriptor path.
    QCOMPARE(RunInputs(listed), std::vector<std::string>{""});
}

void TestReadCheck::cleanInputsPass_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("codecArgs");
    QTest::addColumn<int>("parts");
    // Picture source for the constant-rate rows; variable-rate rows use kVfrPicture.
    const QString cfr = QStringLiteral("testsrc2=s=320x240:r=25:d=2");
    // Splits on single spaces, so a row's option text must not contain double spaces.
    auto args = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    struct Row {
        const char* label;
        const char* name;
        bool sound;
        bool vfr;
        const char* codecArgs;
    };
    const Row rows[] = {
        {"MPEG-1 program stream", "mpeg1.mpg", true, false, "-c:v mpeg1video -c:a mp2 -f mpeg"},
        {"MPEG-2 program stream with B-frames", "mpeg2.mpeg", true, false,
         "-c:v mpeg2video -bf 2 -c:a mp2 -f vob"},
        {"VOB with AC-3", "dvd.vob", true, false, "-c:v mpeg2video -bf 2 -c:a ac3 -f vob"},
        {"MPEG-2 program stream without sound", "silent.mpg", false, false,
         "-c:v mpeg2video -f vob"},
        {"WMV", "clip.wmv", true, false, "-c:v wmv2 -c:a wmav2"},
        {"ASF", "clip.asf", true, false, "-c:v wmv1 -c:a wmav2"},
        {"MP4, H.264 with B-frames, AAC", "x264.mp4", true, false,
         "-c:v libx264 -preset veryfast -bf 3 -c:a aac"},
        {"MP4, index at the front", "front.mp4", true, false,
         "-c:v libx264 -preset veryfast -c:a aac -movflags +faststart"},
        {"MOV, MPEG-4 with B-frames", "bframes.mov", true, false, "-c:v mpeg4 -bf 2 -c:a aac"},
        {"MP4, variable frame rate", "vfr.mp4", true, true,
         "-fps_mode vfr -c:v libx264 -preset veryfast -c:a aac"},
        {"AVI, variable frame rate (dropped frames)", "vfr.avi", false, true,
         "-fps_mode vfr -c:v mpeg4"},
        {"AVI with MP3", "mp3.avi", true, false, "-c:v mpeg4 -c:a libmp3lame"},
        {"MP4 with AAC", "aac.mp4", true, false, "-c:v mpeg4 -c:a aac"},
        {"AVI without sound", "silent.avi", false, false, "-c:v mpeg4"},
        {"MP4 without sound", "silent.mp4", false, false, "-c:v libx264 -preset veryfast"},
    };
    // Each row is added twice, once as one run and once in two parts: 30 rows sharing 15 clips.
    for (const Row& row : rows)
        for (int parts : {1, 2})
            QTest::addRow("%s, %s", row.label, parts == 1 ? "one run" : "two parts")
                << QString::fromLatin1(row.name) << row.sound << (row.vfr ? kVfrPicture : cfr)
                << args(row.codecArgs) << parts;
}

void TestReadCheck::cleanInputsPass() {
    QFETCH(QString, name);
    QFETCH(bool, sound);
    QFETCH(QString, picture);
    QFETCH(QStringList, codecArgs);
    QFETCH(int, parts);
    // Each clip is made once and converted as one run and in parts.
    if (!QFile::exists(clip(name))) {
        QString error;
        QVERIFY2(MakeClip(clip(name), sound, codecArgs, &error, picture), qPrintable(error));
    }
    // The output name carries the part count, e.g. "vfr.avi 2.avi", so the two runs don't
    // overwrite each other.
    const QString output = clip(QStringLiteral("%1 %2.avi").arg(name).arg(parts));
    const Run run =
        RunEncoder(QStringList{clip(name), QStringLiteral("-o"), output} + kConversion, parts);
    QVERIFY2(run.exitCode == 0, run.error.constData());
    // A clean input must leave standard error completely empty; any warning fails the row.
    QVERIFY2(run.error.isEmpty(), run.error.constData());
    QVERIFY(QFileInfo(output).size() > 0);
}

// Each row lists fragments that the refusal message must contain. They are checked with contains
// rather than as whole messages.
void TestReadCheck::damagedInputsFail_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("join");
    QTest::addColumn<QStringList>("reasonParts");
    for (int parts : {1, 2}) {
        const char* way = parts == 1 ? "one run" : "two parts";
        // With the index at the front, the cut file still declares 2.0 s, so the message reports
        // how much of it could be read.
        QTest::addRow("MP4 cut off, index at the front, %s", way)
            << "front" << parts << false
            << QStringList{QStringLiteral("could be read: the file is cut off or damaged"),
                           QStringLiteral("of 2.0 s")};
        // With the index at the end, the index is lost with the cut, and the message names the
        // missing index.
        QTest::addRow("MP4 cut off, index at the end, %s", way)
            << "end" << parts << false
            << QStringList{QStringLiteral("cut off or damaged (its index is missing)")};
        QTest::addRow("AVI with random bytes in the middle, %s", way)
            << "scrambled" << parts << false
            << QStringList{QStringLiteral("the file is damaged: part of it cannot be decoded")};
        QTest::addRow("MPEG program stream cut in half, %s", way)
            << "half" << parts << false
            << QStringList{
                   QStringLiteral("the file is cut off: it ends in the middle of its data")};
    }
    // In a join the reason names the file.
    QTest::newRow("join with an MP4 cut off")
        << "front" << 1 << true
        << QStringList{QStringLiteral("of 'front cut.mp4' could be read"),
                       QStringLiteral("cut off or damaged")};
    QTest::newRow("join with a scrambled AVI")
        << "scrambled" << 1 << true << QStringList{QStringLiteral("is damaged")};
    // The join with the cut program stream runs in two parts, so naming the file must also hold
    // across parts.
    QTest::newRow("join with an MPEG program stream cut in half")
        << "half" << 2 << true << QStringList{QStringLiteral("'half cut.mpg' is cut off")};
}

void TestReadCheck::damagedInputsFail() {
    QFETCH(QString, damage);
    QFETCH(int, parts);
    QFETCH(bool, join);
    QFETCH(QStringList, reasonParts);

    // The file name depends only on the kind of damage, so the one-run and two-part rows of a kind
    // share one damaged file.
    const QString damaged = clip(damage + (damage == QLatin1String("half")        ? " cut.mpg"
                                           : damage == QLatin1String("scrambled") ? " cut.avi"
                                                                                  : " cut.mp4"));
    if (!QFile::exists(damaged)) {
        QString error;
        if (damage == QLatin1String("front") || damage == QLatin1String("end")) {
            QStringList args{QStringLiteral("-c:v"),    QStringLiteral("libx264"),
                             QStringLiteral("-preset"), QStringLiteral("veryfast"),
                             QStringLiteral("-c:a"),    QStringLiteral("aac")};
            if (damage == QLatin1String("front"))
                args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
            QVERIFY2(MakeClip(damaged, true, args, &error), qPrintable(error));
            // Keeps 40 % of the bytes of the freshly made MP4.
            QVERIFY(CutOff(damaged, 0.4));
        } else if (damage == QLatin1String("scrambled")) {
            QVERIFY2(MakeClip(damaged, true,
                              {QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                               QStringLiteral("-c:a"), QStringLiteral("libmp3lame")},
                              &error),
                     qPrintable(error));
            // Writes 4096 bytes of noise over the middle of the AVI.
            QVERIFY(Scramble(damaged, 4096));
        } else {
            QVERIFY2(MakeClip(damaged, true,
                              {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
                               QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"),
                               QStringLiteral("vob")},
                              &error),
                     qPrintable(error));
            // Cuts the VOB at half its size, which is an arbitrary byte, unlike the pack-aligned
            // split below.
            QVERIFY(CutOff(damaged, 0.5));
        }
    }
    QStringList inputs{damaged};
    if (join) {
        const QString clean = clip(QStringLiteral("clean for joins.avi"));
        QString error;
        if (!QFile::exists(clean))
            QVERIFY2(
                MakeClip(clean, true, {QStringLiteral("-c:v"), QStringLiteral("mpeg4")}, &error),
                qPrintable(error));
        // The clean clip goes first, so the damaged file is the second input and the reason has to
        // name it.
        inputs.prepend(clean);
    }

    // A folder of its own, so anything left behind shows.
    QTemporaryDir outputDir;
    QVERIFY(outputDir.isValid());
    const QString output = outputDir.filePath(QStringLiteral("0.avi"));
    const Run run =
        RunEncoder(inputs + QStringList{QStringLiteral("-o"), output} + kConversion, parts);

    // Exit code 1 is the refusal. A timeout or crash (-1) or a success (0) fails here.
    QCOMPARE(run.exitCode, 1);
    const QString message = QString::fromUtf8(run.error).trimmed();
    // Standard error must hold exactly one non-empty line, the reason.
    QVERIFY2(!message.isEmpty() && !message.contains(QLatin1Char('\n')), run.error.constData());
    // Corvane shows the last line the encoder wrote.
    QCOMPARE(run.lastLine, message);
    for (const QString& part : reasonParts)
        QVERIFY2(message.contains(part), qPrintable(message));
    // The folder must stay empty, hidden entries included, so neither partial output nor temporary
    // files remain. On failure, the listing is shown.
    QVERIFY2(QDir(outputDir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .isEmpty(),
             qPrintable(QDir(outputDir.path()).entryList(QDir::AllEntries).join(u' ')));
}

// A DVD's VOB files are one stream cut into files at pack borders, so each
// starts and ends inside a group of pictures; each is a clean input.
void TestReadCheck::programStreamSplitAtAPackPasses() {
    const QString whole = clip(QStringLiteral("title.vob"));
    QString error;
    // A 720x576 clip at 4 Mbit/s with 12-frame groups and B-frames, muxed as VOB, so that a split
    // near the middle falls inside a group.
    QVERIFY2(MakeClip(whole, true,
                      QString::fromLatin1("-c:v mpeg2video -bf 2 -g 12 -b:v 4M -c:a mp2 -f vob")
                          .split(QLatin1Char(' ')),
                      &error, QStringLiteral("testsrc2=s=720x576:r=25:d=2")),
             qPrintable(error));
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Half the size, rounded down to a multiple of 2048 bytes. Example: 1,000,000 bytes gives
    // 500,000 / 2048 = 244 and a border at 499,712.
    const qsizetype border = bytes.size() / 2 / 2048 * 2048;
    const QStringList parts{clip(QStringLiteral("VTS_01_1.VOB")),
                            clip(QStringLiteral("VTS_01_2.VOB"))};
    // The first file gets the bytes before the border and the second gets the rest; the writes
    // themselves are not checked.
    for (int i = 0; i < 2; ++i) {
        QFile part(parts.at(i));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(i == 0 ? bytes.left(border) : bytes.mid(border));
    }
    // Each piece is converted alone in one run. Only the exit code and the output size are
    // checked, so unlike cleanInputsPass, warnings on standard error don't fail this test.
    for (const QString& part : parts) {
        const QString output = part + QStringLiteral(".avi");
        const Run run =
            RunEncoder(QStringList{part, QStringLiteral("-o"), output} + kConversion, 1);
        QVERIFY2(run.exitCode == 0, run.error.constData());
        QVERIFY(QFileInfo(output).size() > 0);
    }
}

// Entry point without a GUI. The moc include below supplies the Q_OBJECT code for a class declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TestReadCheck)
#include "test_readCheck.moc"
