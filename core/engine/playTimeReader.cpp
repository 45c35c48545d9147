#include "core/engine/playTimeReader.h"

#include "core/tasks/mediaInfo.h"
#include "core/tasks/timeText.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

// The play time in seconds as libmediainfo gives it, -1 when the file cannot
// be read; blocks, so only on the pool's threads.
double PlayTimeSeconds(const QString& file) {
    const MediaInfoResult info = ReadMediaInfo(file);
    return info.ok ? TimeTextToSeconds(info.lengthText) : -1;
}

} // namespace

PlayTimeReader::PlayTimeReader(QObject* parent) : QObject(parent) {
    connect(&m_watcher, &QFutureWatcher<double>::finished, this, [this] {
        const QFuture<double> future = m_watcher.future();
        emit done(future.resultCount() > 0 ? future.result() : -1.0);
    });
}

void PlayTimeReader::read(const QString& file) {
    // Shared, so the pool's task may outlive this reader and still end its promise.
    auto promise = std::make_shared<QPromise<double>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, file] {
        promise->addResult(PlayTimeSeconds(file));
        promise->finish();
    });
}
