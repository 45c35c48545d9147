#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

// Reads a file's play time with libmediainfo on a pool thread. A long output's
// index takes tens of milliseconds to read (an hour of AVI about 60 ms), which
// the window must not stand still for.
class PlayTimeReader final : public QObject {
    Q_OBJECT
public:
    explicit PlayTimeReader(QObject* parent = nullptr);

    // Starts reading; `done` follows in this object's thread. A reader
    // destroyed before that says nothing.
    void read(const QString& file);

signals:
    void done(double seconds);

private:
    QFutureWatcher<double> m_watcher;
};
