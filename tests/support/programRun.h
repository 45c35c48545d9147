#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
