/*
 * Makes small clips with ffmpeg, reads their properties with the MediaInfo library, samples the
 * colour of a first frame, compares colours and truncates files. MakeClip builds a single ffmpeg
 * command from a ClipSpec and a ClipLook and picks codecs from the file extension. ReadMediaFacts
 * opens one MediaInfo handle, queries the first stream of each kind, then releases the handle.
 * FirstFrameColour produces the "#rrggbb" strings that ColoursAlike compares.
 */
#include "tests/support/testMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <string>

// With a default ClipLook: the test pattern, and the index left where the muxer puts it.
bool MakeClip(const QString& path, const ClipSpec& spec, QString* error) {
    return MakeClip(path, spec, ClipLook{}, error);
}

bool MakeClip(const QString& path, const ClipSpec& spec, const ClipLook& look, QString* error) {
    const QString size = QStringLiteral("%1x%2").arg(spec.width).arg(spec.height);
    // The colour source takes its own option first, so colour "red" gives
    // "color=c=red:size=320x240:rate=25:duration=1", and no colour gives "testsrc=size=...".
    const QString picture = look.colour.isEmpty()
                                ? QStringLiteral("testsrc=")
                                : QStringLiteral("color=c=") + look.colour + QLatin1Char(':');
    QStringList args{QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     picture + QStringLiteral("size=%1:rate=%2:duration=%3")
                                   .arg(size)
                                   .arg(spec.fps)
                                   .arg(spec.seconds)};
    // A second lavfi input supplies the tone; -ac sets the output's channel count.
    if (spec.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                    .arg(spec.sampleRate)
                    .arg(spec.seconds)
             << QStringLiteral("-ac") << QString::number(spec.channels);
    }
    // The extension is lowercased, so ".AVI" is treated like ".avi"; extensions not tested below
    // get ffmpeg's default codecs for that container.
    const QString ext = QFileInfo(path).suffix().toLower();
    // Fast codecs that each container holds.
    if (ext == QLatin1String("avi") || ext == QLatin1String("mp4") || ext == QLatin1String("mov"))
        args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
             << QStringLiteral("5");
    if (spec.audio && (ext == QLatin1String("mp4") || ext == QLatin1String("mov")))
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (spec.audio && ext == QLatin1String("avi"))
        args << QStringLiteral("-c:a") << QStringLiteral("libmp3lame");
    if (look.indexAtFront && (ext == QLatin1String("mp4") || ext == QLatin1String("mov")))
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // The muxer is named explicitly for MPEG program and VOB files.
    if (ext == QLatin1String("mpg") || ext == QLatin1String("mpeg") || ext == QLatin1String("vob"))
        args << QStringLiteral("-f")
             << (ext == QLatin1String("vob") ? QStringLiteral("vob") : QStringLiteral("mpeg"));
    args << path;

    QProcess ffmpeg;
    // Both output channels are merged, so readAll on failure returns the error lines.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // A run that does not finish within 60 s counts as a failure.
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(ffmpeg.readAll());
    return ok;
}

namespace {

// Asks for stream 0 of the given kind as text; a null answer becomes an empty string.
QString get(void* handle, MediaInfo_stream_C kind, const wchar_t* parameter) {
    const wchar_t* value =
        MediaInfo_Get(handle, kind, 0, parameter, MediaInfo_Info_Text, MediaInfo_Info_Name);
    return value ? QString::fromWCharArray(value) : QString();
}

} // namespace

MediaFacts ReadMediaFacts(const QString& path) {
    MediaFacts facts;
    void* handle = MediaInfo_New();
    const std::wstring wide = path.toStdWString();
    // The open result is not checked: for an unreadable file every query comes back empty, giving
    // -1 for durations and frame rate and 0 for the other integers.
    MediaInfo_Open(handle, wide.c_str());
    facts.format = get(handle, MediaInfo_Stream_General, L"Format");
    // -1 marks a value that is absent or is not a number, matching MediaFacts' defaults.
    auto number = [](const QString& text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? value : -1.0;
    };
    facts.durationMs = number(get(handle, MediaInfo_Stream_General, L"Duration"));
    facts.videoDurationMs = number(get(handle, MediaInfo_Stream_Video, L"Duration"));
    facts.audioDurationMs = number(get(handle, MediaInfo_Stream_Audio, L"Duration"));
    facts.videoFormat = get(handle, MediaInfo_Stream_Video, L"Format");
    facts.audioFormat = get(handle, MediaInfo_Stream_Audio, L"Format");
    facts.width = get(handle, MediaInfo_Stream_Video, L"Width").toInt();
    facts.height = get(handle, MediaInfo_Stream_Video, L"Height").toInt();
    facts.frameRate = number(get(handle, MediaInfo_Stream_Video, L"FrameRate"));
    facts.sampleRate = get(handle, MediaInfo_Stream_Audio, L"SamplingRate").toInt();
    facts.channels = get(handle, MediaInfo_Stream_Audio, L"Channel(s)").toInt();
    MediaInfo_Close(handle);
    MediaInfo_Delete(handle);
    return facts;
}

QString FirstFrameColour(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                  QStringLiteral("1"), QStringLiteral("-vf"),
                  QStringLiteral("scale=1:1:flags=area"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                  QStringLiteral("-")});
    // Scaling to 1x1 with area averaging gives the mean colour, and rgb24 raw output is then
    // exactly 3 bytes.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QString();
    const QByteArray pixel = ffmpeg.readAllStandardOutput();
    if (pixel.size() != 3)
        return QString();
    // Hex digits are lowercase, so the bytes 255, 0, 0 give "#ff0000".
    return QStringLiteral("#") + QString::fromLatin1(pixel.toHex());
}

bool ColoursAlike(const QString& a, const QString& b, int tolerance) {
    // Both strings must be exactly "#rrggbb", so an empty result from FirstFrameColour never
    // counts as alike.
    if (a.size() != 7 || b.size() != 7)
        return false;
    for (int channel = 0; channel < 3; ++channel) {
        // Channel pairs start at 1, 3 and 5. With "#ff0000" and "#e81010" the differences are 23,
        // 16 and 16, all within 24, so the result is true.
        const int x = a.mid(1 + 2 * channel, 2).toInt(nullptr, 16);
        const int y = b.mid(1 + 2 * channel, 2).toInt(nullptr, 16);
        if (qAbs(x - y) > tolerance)
            return false;
    }
    return true;
}

bool CutFileOff(const QString& path, double share) {
    QFile file(path);
    // The new size is truncated to whole bytes: 1000 bytes with share 0.5 keep 500.
    return file.resize(qint64(double(file.size()) * share));
}
