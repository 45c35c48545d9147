#pragma once

#include <QList>
#include <QString>

// How close a joined file comes to the reference that made the same join in
// one pass: the picture's PSNR piece by piece (a piece is one input's frames,
// in order), and the output's own video bit rate.
struct PictureComparison {
    bool ok = false;
    QString error;
    int frames = 0;          // frames compared
    QList<double> piecePsnr; // dB, one per input; 100 for identical pictures
};

// Compares `output` with `reference` frame by frame; `pieceFrames` gives each
// input's share of the frames.
PictureComparison ComparePictures(const QString& output, const QString& reference,
                                  const QList<int>& pieceFrames, const QString& scratchFolder);

// The average bit rate of the first video stream, from its packets' sizes and
// its frame count at `fps`; 0 when it cannot be read.
double VideoKbps(const QString& path, double fps);
