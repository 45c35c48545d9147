#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// Running ffmpeg, ffprobe or the built encoder from a test and keeping what
// it printed.
struct ProgramRun {
    bool ok = false; // exited normally with status 0
    QByteArray output;
    QByteArray error;
};

// Runs `program` to its end (killed after three minutes); with `parts` > 0
// the encoder is told to cut its work into that many parts. `environment`
// adds "NAME=value" entries to the test's own environment.
ProgramRun RunProgram(const QString& program, const QStringList& args, int parts = 0,
                      const QStringList& environment = {});

// ffmpeg without its banner, printing errors only.
ProgramRun Ffmpeg(const QStringList& args);

// ffmpeg's checksums of the first stream of a run given by `args` (its
// inputs, maps and options, without an output): one per frame, or one line
// "ffmpeg failed: ..." when it fails.
QStringList FirstStreamChecksums(const QStringList& args);
// A file's picture (or another `stream`), one checksum per packet as stored
// (nothing decoded).
QStringList PacketChecksums(const QString& path, const QString& stream = QStringLiteral("v:0"));
// A file's picture, one checksum per decoded frame.
QStringList DecodedFrameChecksums(const QString& path);
// The pictures a planned ffmpeg run's filters give: the run's own arguments
// up to its encoders, written as frame checksums instead.
QStringList PlannedPictureChecksums(const std::vector<std::string>& args);

// An argument list from a line of text split at blanks.
std::vector<std::string> SplitArgs(const QString& line);
