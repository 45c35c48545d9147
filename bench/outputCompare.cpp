/*
 * Measures a joined file with ffmpeg and ffprobe, each run through RunForOutput, which waits
 * without a time limit and counts a run as good only on a normal exit with status 0.
 * ComparePictures has ffmpeg's psnr filter write per-frame statistics to a log in the scratch
 * folder, reads each frame's mse_avg back, and averages the errors over consecutive runs of
 * frames, one run per input, before turning each mean into PSNR. VideoKbps adds up the packet
 * sizes ffprobe lists for the first video stream.
 */
#include "bench/outputCompare.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace {

QByteArray RunForOutput(const QString& program, const QStringList& args, bool* ok) {
    QProcess process;
    // Standard input is the null device, so the tool can neither read nor wait on the caller's
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

PictureComparison ComparePictures(const QString& output, const QString& reference,
                                  const QList<int>& pieceFrames, const QString& scratchFolder) {
    PictureComparison result;
    // scratchFolder is joined without a separator, so it must already end with one.
    const QString stats = scratchFolder + QStringLiteral("psnr.log");
    QFile::remove(stats);
    // The psnr filter only reads "stats_file=" with ':' and '\' escaped.
    QString escaped = stats;
    // Backslashes are doubled first, so the ones added before colons are not doubled again:
    // C:\tmp\psnr.log becomes C\:\\tmp\\psnr.log.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char(':'), QLatin1String("\\:"));
    bool ok = false;
    RunForOutput(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-i"), output, QStringLiteral("-i"),
                  reference, QStringLiteral("-lavfi"),
                  QStringLiteral("[0:v][1:v]psnr=stats_file='%1'").arg(escaped),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                 &ok);
    QFile file(stats);
    if (!ok || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("ffmpeg's psnr filter failed");
        return result;
    }
    static const QRegularExpression mse(QStringLiteral("mse_avg:([0-9.]+)"));
    QList<double> errors;
    while (!file.atEnd()) {
        const auto match = mse.match(QString::fromLatin1(file.readLine()));
        if (match.hasMatch())
            errors << match.captured(1).toDouble();
    }
    file.close();
    QFile::remove(stats);
    result.frames = int(errors.size());
    qsizetype first = 0;
    for (int frames : pieceFrames) {
        double sum = 0;
        int counted = 0;
        // A piece that reaches past the last matched frame is cut short; a piece that starts past
        // it gets 0.0 below.
        for (qsizetype i = first; i < first + frames && i < errors.size(); ++i, ++counted)
            sum += errors[i];
        first += frames;
        if (counted == 0) {
            result.piecePsnr << 0.0;
            continue;
        }
        const double meanError = sum / counted;
        // A mean error of 6.5025 gives 10 * log10(65025 / 6.5025) = 40 dB; a mean of zero would
        // divide by zero, so it is capped at 100.
        result.piecePsnr << (meanError <= 0 ? 100.0 : 10 * std::log10(255.0 * 255.0 / meanError));
    }
    result.ok = true;
    return result;
}

double VideoKbps(const QString& path, double fps) {
    bool ok = false;
    const QByteArray sizes = RunForOutput(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=size"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
        &ok);
    if (!ok)
        return 0;
    long long bytes = 0;
    long long packets = 0;
    for (const QByteArray& line : sizes.split('\n')) {
        bool number = false;
        const long long size = line.trimmed().toLongLong(&number);
        if (number) {
            bytes += size;
            ++packets;
        }
    }
    // Each packet is taken as one frame: 250 packets of 5000 bytes at 25 fps span 10 s, so
    // 10,000,000 bits give 1000 kbps.
    return packets > 0 ? bytes * 8.0 / (packets / fps) / 1000.0 : 0;
}
