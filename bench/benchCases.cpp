#include "bench/benchCases.h"

#include <QProcess>

namespace {

BenchClip SmallMpeg4(const QString& name, double seconds) {
    return {name,
            {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
             QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame")},
            QStringLiteral("320x240"),
            25,
            44100,
            1,
            seconds};
}

BenchClip PhoneH264(const QString& name, double seconds) {
    return {name,
            {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
             QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
             QStringLiteral("-c:a"), QStringLiteral("aac")},
            QStringLiteral("1280x720"),
            30,
            48000,
            2,
            seconds};
}

BenchClip SilentMpeg2(const QString& name, double seconds) {
    return {name,
            {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-b:v"),
             QStringLiteral("3000k"), QStringLiteral("-f"), QStringLiteral("mpeg")},
            QStringLiteral("640x360"),
            25,
            0,
            2,
            seconds};
}

BenchClip Windows(const QString& name, double seconds) {
    return {name,
            {QStringLiteral("-c:v"), QStringLiteral("wmv2"), QStringLiteral("-b:v"),
             QStringLiteral("800k"), QStringLiteral("-c:a"), QStringLiteral("wmav2")},
            QStringLiteral("352x288"),
            25,
            44100,
            2,
            seconds};
}

// What the shipped AVI profile writes at 1000 kbit/s: nothing left to convert.
BenchClip Matching(const QString& name, double seconds) {
    return {name,
            {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-b:v"),
             QStringLiteral("1000k"), QStringLiteral("-g"), QStringLiteral("250"),
             QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
             QStringLiteral("4")},
            QStringLiteral("640x480"),
            30,
            44100,
            2,
            seconds};
}

// The four kinds in turn, `count` clips of `seconds` each.
QList<BenchClip> Mixed(const QString& prefix, int count, double seconds) {
    QList<BenchClip> clips;
    for (int i = 0; i < count; ++i) {
        const QString stem = QStringLiteral("%1%2").arg(prefix).arg(i + 1);
        switch (i % 4) {
        case 0:
            clips << SmallMpeg4(stem + QStringLiteral(".avi"), seconds);
            break;
        case 1:
            clips << PhoneH264(stem + QStringLiteral(".mp4"), seconds);
            break;
        case 2:
            clips << SilentMpeg2(stem + QStringLiteral(".mpg"), seconds);
            break;
        default:
            clips << Windows(stem + QStringLiteral(".wmv"), seconds);
            break;
        }
    }
    return clips;
}

} // namespace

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
         {Matching(QStringLiteral("match1.avi"), 60), Matching(QStringLiteral("match2.avi"), 60)}},
    };
}

bool MakeBenchClip(const QString& folder, const BenchClip& clip, QString* error) {
    const QString seconds = QString::number(clip.seconds);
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
    if (clip.sampleRate > 0)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                    .arg(clip.sampleRate)
                    .arg(seconds)
             << QStringLiteral("-ac") << QString::number(clip.channels);
    args << clip.codec << folder + clip.name;
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    const bool ok = ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    if (!ok && error)
        *error = clip.name + QStringLiteral(": ") +
                 QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ok;
}
