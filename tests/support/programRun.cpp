/*
 * Runs outside programs from tests and turns ffmpeg's framemd5 output into lists of checksums.
 * RunProgram does the work: it starts the process, extending the inherited environment only when
 * asked, waits for it to end and keeps its exit state and both outputs. Ffmpeg adds quiet flags to
 * it. FirstStreamChecksums sends framemd5 to standard output and keeps only stream 0's hashes. The
 * packet, decoded-frame and planned-picture helpers just build the input arguments for it.
 */
#include "tests/support/programRun.h"

#include <QProcess>
#include <QProcessEnvironment>

ProgramRun RunProgram(const QString& program, const QStringList& args, int parts,
                      const QStringList& environment) {
    QProcess process;
    // The environment is replaced only when something is added; otherwise the child inherits the
    // test's environment unchanged.
    if (parts > 0 || !environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        if (parts > 0)
            added.insert(QStringLiteral("CORVANE_ENCODER_PARTS"), QString::number(parts));
        for (const QString& entry : environment)
            added.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(added);
    }
    process.start(program, args);
    // Generous: a loaded machine may take many times longer than an idle one.
    if (!process.waitForFinished(180000)) {
        // After a timeout the process is killed and reaped, so its exit status reads as a crash
        // and ok comes out false.
        process.kill();
        process.waitForFinished();
    }
    ProgramRun run;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.output = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    return run;
}

ProgramRun Ffmpeg(const QStringList& args) {
    return RunProgram(QStringLiteral("ffmpeg"),
                      QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                                  QStringLiteral("-loglevel"), QStringLiteral("error")} +
                          args);
}

QStringList FirstStreamChecksums(const QStringList& args) {
    const ProgramRun run = Ffmpeg(
        args + QStringList{QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
    // A single-entry list carrying ffmpeg's error text, so a failed comparison in a test shows why
    // it failed.
    if (!run.ok)
        return {QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(run.error)};
    QStringList checksums;
    // framemd5 lines start with the stream index, so "0," keeps the first stream and skips the '#'
    // header lines; the hash is the last comma field.
    for (const QByteArray& line : run.output.split('\n'))
        if (line.startsWith("0,"))
            checksums << QString::fromLatin1(line.split(',').last().trimmed());
    return checksums;
}

QStringList PacketChecksums(const QString& path, const QString& stream) {
    return FirstStreamChecksums({QStringLiteral("-i"), path, QStringLiteral("-map"),
                                 QStringLiteral("0:") + stream, QStringLiteral("-c"),
                                 QStringLiteral("copy")});
}

QStringList DecodedFrameChecksums(const QString& path) {
    return FirstStreamChecksums(
        {QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0")});
}

QStringList PlannedPictureChecksums(const std::vector<std::string>& args) {
    QStringList ffmpegArgs;
    // Copying stops at the first "-c:v", so the encoder options and the output are left out. For
    // example "-i a.avi -progress pipe:1 -vf scale=320:240 -c:v mpeg4 out.avi" becomes "-i a.avi
    // -vf scale=320:240".
    for (std::size_t i = 0; i < args.size() && args[i] != "-c:v"; ++i) {
        // Progress reports are the encoder's business, not the picture's.
        if (args[i] == "-progress" || args[i] == "-stats_period")
            ++i;
        else
            ffmpegArgs << QString::fromStdString(args[i]);
    }
    return FirstStreamChecksums(ffmpegArgs);
}

std::vector<std::string> SplitArgs(const QString& line) {
    std::vector<std::string> args;
    // Empty parts are skipped, so runs of blanks make no empty arguments; quotes are not
    // understood.
    for (const QString& piece : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args.push_back(piece.toStdString());
    return args;
}
