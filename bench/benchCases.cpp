/*
 * Describes the benchmark's clips as ClipKind presets, turns them into the BenchClip lists of the
 * named cases, and makes each clip file by running ffmpeg on lavfi test sources. BenchCases only
 * builds data. MakeBenchClip is the only part that writes to disk or starts a process, and it
 * blocks until ffmpeg has ended.
 */
#include "bench/benchCases.h"

#include <QProcess>

namespace {

// One kind of clip: how ffmpeg writes it and what it holds.
struct ClipKind {
    QString extension;
    QString codec; // ffmpeg's output options, blank-separated
    // Picture size as "WxH", put unchanged into testsrc2's size option.
    QString size;
    int fps;
    int sampleRate; // 0: no sound
    // Passed to ffmpeg's -ac. It is not used when sampleRate is 0.
    int channels;
};

const ClipKind SmallMpeg4{QStringLiteral(".avi"),
                          QStringLiteral("-c:v mpeg4 -q:v 4 -c:a libmp3lame"),
                          QStringLiteral("320x240"),
                          25,
                          44100,
                          1};
const ClipKind PhoneH264{QStringLiteral(".mp4"),
                         QStringLiteral("-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac"),
                         QStringLiteral("1280x720"),
                         30,
                         48000,
                         2};
// With sampleRate 0, MakeBenchClip adds no sine input, so this file has no sound track and its
// channel count is not used.
const ClipKind SilentMpeg2{QStringLiteral(".mpg"),
                           QStringLiteral("-c:v mpeg2video -b:v 3000k -f mpeg"),
                           QStringLiteral("640x360"),
                           25,
                           0,
                           2};
const ClipKind Windows{QStringLiteral(".wmv"),
                       QStringLiteral("-c:v wmv2 -b:v 800k -c:a wmav2"),
                       QStringLiteral("352x288"),
                       25,
                       44100,
                       2};
// What the shipped AVI profile writes at 1000 kbit/s: nothing left to
// convert. Laid out as most AVI writers do, picture and sound both from time
// 0 (ffmpeg itself would move the picture behind the MP3 encoder's delay,
// leaving a frame without a packet; such files are encoded once).
const ClipKind Matching{QStringLiteral(".avi"),
                        QStringLiteral("-c:v mpeg4 -b:v 1000k -g 250 -c:a libmp3lame -q:a 4 "
                                       "-avoid_negative_ts disabled"),
                        QStringLiteral("640x480"),
                        30,
                        44100,
                        2};

// The codec string is split at each single blank, so every option and value becomes one ffmpeg
// argument. A doubled blank would give an empty argument. Example: stem "two1" with SmallMpeg4
// gives the name "two1.avi".
BenchClip Clip(const ClipKind& kind, const QString& stem, double seconds) {
    return {stem + kind.extension,
            kind.codec.split(QLatin1Char(' ')),
            kind.size,
            kind.fps,
            kind.sampleRate,
            kind.channels,
            seconds};
}

// The four kinds in turn, `count` clips of `seconds` each.
QList<BenchClip> Mixed(const QString& prefix, int count, double seconds) {
    const ClipKind* kinds[] = {&SmallMpeg4, &PhoneH264, &SilentMpeg2, &Windows};
    QList<BenchClip> clips;
    // i % 4 cycles through the kinds. With count 8, the clips eight1 to eight8 are SmallMpeg4,
    // PhoneH264, SilentMpeg2 and Windows twice over. With count 2, only the first two kinds
    // appear.
    for (int i = 0; i < count; ++i)
        clips << Clip(*kinds[i % 4], QStringLiteral("%1%2").arg(prefix).arg(i + 1), seconds);
    return clips;
}

} // namespace

// The prefixes (long, eight, two, match) differ from case to case, so no two cases share or
// overwrite each other's clip files in the bench folder.
QList<BenchCase> BenchCases(double longSeconds) {
    return {
        {QStringLiteral("long"), QStringLiteral("4 x %1 s, mixed formats").arg(longSeconds),
         Mixed(QStringLiteral("long"), 4, longSeconds)},
        {QStringLiteral("short8"), QStringLiteral("8 x 15 s, mixed formats"),
         Mixed(QStringLiteral("eight"), 8, 15)},
        {QStringLiteral("short2"), QStringLiteral("2 x 15 s, mixed formats"),
         Mixed(QStringLiteral("two"), 2, 15)},
        {QStringLiteral("matching"),
         QStringLiteral("2 x 60 s already 640x480 30 fps MPEG-4 1000 kbit/s with MP3"),
         {Clip(Matching, QStringLiteral("match1"), 60),
          Clip(Matching, QStringLiteral("match2"), 60)}},
    };
}

bool MakeBenchClip(const QString& folder, const BenchClip& clip, QString* error) {
    // QString::number drops a zero fraction, so 15.0 is written as "15" and the filter reads
    // duration=15.
    const QString seconds = QString::number(clip.seconds);
    // -nostdin, together with stdin set to the null device, keeps ffmpeg from reading the
    // terminal. -y overwrites a file of the same name without asking.
    QStringList args{QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-nostdin"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3,noise=alls=6:allf=t")
                         .arg(clip.size)
                         .arg(clip.fps)
                         .arg(seconds)};
    // The tone is a second lavfi input. The -ac that follows sets the output's channel count, for
    // example 1 for SmallMpeg4's mono MP3.
    if (clip.sampleRate > 0)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                    .arg(clip.sampleRate)
                    .arg(seconds)
             << QStringLiteral("-ac") << QString::number(clip.channels);
    // The output path is folder + name, so the folder must end in "/".
    args << clip.codec << folder + clip.name;
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // waitForFinished(-1) waits with no time limit and returns false if ffmpeg could not be
    // started. A crash counts as a failure even if the exit code reads 0.
    const bool ok = ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    // error may be null, and then only the return value reports the failure. -loglevel error
    // limits stderr to ffmpeg's errors.
    if (!ok && error)
        *error = clip.name + QStringLiteral(": ") +
                 QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ok;
}
