#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The clips a benchmark joins: kinds people bring (a small MPEG-4 AVI with
// mono MP3, a 720p phone-style H.264/AAC MP4, an MPEG-2 without sound, a
// WMV2/WMA) and one that is already what the profile writes.
struct BenchClip {
    QString name;      // file name in the bench folder
    QStringList codec; // ffmpeg's output options for the picture and the sound
    QString size;      // "WxH"
    int fps = 30;
    int sampleRate = 0; // 0: no sound
    int channels = 2;
    double seconds = 60;
};

struct BenchCase {
    QString name;  // for the command line: long, short8, short2, matching
    QString title; // for the report
    QList<BenchClip> clips;
};

// Every case; `longSeconds` is the length of each of the long case's four
// clips (60 s makes the four-minute benchmark). Short and matching cases keep
// their own lengths so that their fixed costs show.
QList<BenchCase> BenchCases(double longSeconds);

// Writes one clip into `folder` (ending in "/") with ffmpeg: a moving test
// pattern with a little noise, so the encoders work as on filmed pictures,
// and a tone. Returns false with ffmpeg's complaint in *error.
bool MakeBenchClip(const QString& folder, const BenchClip& clip, QString* error);
