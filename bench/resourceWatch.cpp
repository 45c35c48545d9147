/*
 * Samples, on a thread the constructor starts, the memory and scratch disk of this process's
 * descendants, read from Linux /proc, and keeps the largest totals in atomics that other threads
 * may read at any time. Each sample sums the resident memory of the descendants, the bytes of
 * every file under the temp folder, and the sizes of deleted files under the scratch folder that a
 * descendant still holds open. The thread sleeps 100 ms after each sample; stop(), also run by the
 * destructor, clears the flag and joins, so the peaks are final once it returns.
 */
#include "bench/resourceWatch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

long long FolderBytes(const QString& folder) {
    long long total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

struct ProcessRow {
    int parent = 0;
    long long residentBytes = 0;
    QByteArray name;
};

// Every process's parent, resident memory and name, from /proc.
QHash<int, ProcessRow> Processes() {
    QHash<int, ProcessRow> rows;
    static const long pageBytes = sysconf(_SC_PAGESIZE);
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& id : ids) {
        bool numeric = false;
        const int pid = id.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name sits in parentheses and may itself hold blanks.
        const qsizetype open = line.indexOf('(');
        // The last ')' ends the name, since a name may itself contain one; close + 2 then skips ")
        // " so that fields[0] is the state.
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // After the name: state, ppid, ... rss is field 24 of the line, 22 here.
        if (fields.size() < 22)
            continue;
        // rss counts pages: 2560 pages of 4096 bytes make 10 MiB.
        rows.insert(pid, {fields[1].toInt(), fields[21].toLongLong() * pageBytes,
                          line.mid(open + 1, close - open - 1)});
    }
    return rows;
}

// The process itself does not count, only its strict descendants; a missing row, as when a process
// ends between reads, ends the walk with false.
bool DescendsFrom(int pid, int ancestor, const QHash<int, ProcessRow>& rows) {
    for (int step = 0; step < 64 && pid > 1; ++step) {
        const auto row = rows.constFind(pid);
        if (row == rows.cend())
            return false;
        if (row->parent == ancestor)
            return true;
        pid = row->parent;
    }
    return false;
}

// readlink's own text: Qt would make a "(deleted)" target look like a path.
QString LinkTarget(const QString& link) {
    char target[4096];
    // readlink writes no terminating NUL, so the returned length bounds the copy; a failure
    // returns -1 and gives an empty string.
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

} // namespace

ResourceWatch::ResourceWatch(QString tempFolder, QString scratchFolder)
    : m_tempFolder(std::move(tempFolder)), m_scratchFolder(std::move(scratchFolder)) {
    m_thread = std::thread([this] {
        while (m_running) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

ResourceWatch::~ResourceWatch() {
    stop();
}

void ResourceWatch::stop() {
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void ResourceWatch::sample() {
    const int self = int(getpid());
    const QHash<int, ProcessRow> rows = Processes();
    long long memory = 0;
    long long scratch = m_tempFolder.isEmpty() ? 0 : FolderBytes(m_tempFolder);
    // Keyed by device and inode, so a file open in several descriptors or processes is added only
    // once.
    QSet<QPair<qulonglong, qulonglong>> counted;
    // The trailing '/' keeps a scratch folder /out from matching files under /outside.
    const QString scratchPrefix = QDir(m_scratchFolder).absolutePath() + QLatin1Char('/');
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!DescendsFrom(it.key(), self, rows))
            continue;
        // A machine made busy on purpose is not the job's memory.
        if (it->name == "yes")
            continue;
        memory += it->residentBytes;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(it.key());
        const QStringList fds = QDir(fdFolder).entryList(QDir::Files | QDir::System);
        for (const QString& fd : fds) {
            const QString path = fdFolder + QLatin1Char('/') + fd;
            const QString target = LinkTarget(path);
            // Unnamed scratch files read "/folder/#1234 (deleted)".
            if (!target.startsWith(scratchPrefix) || !target.endsWith(QLatin1String(" (deleted)")))
                continue;
            struct stat info {};
            // stat through the fd link reaches the open file itself, deleted or not; a descriptor
            // closed since the listing fails here and is skipped.
            if (::stat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            if (counted.contains({info.st_dev, info.st_ino}))
                continue;
            counted.insert({info.st_dev, info.st_ino});
            scratch += info.st_size;
        }
    }
    // Only the sampling thread writes the peaks, so this compare-then-store loses no update.
    if (scratch > m_peakScratch)
        m_peakScratch = scratch;
    if (memory > m_peakMemory)
        m_peakMemory = memory;
}
