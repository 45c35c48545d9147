#include "core/engine/jobFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char LockName[] = ".lock";
const char NewLockName[] = ".lock-new";
const QString NamePrefix = QStringLiteral("corvane-job-");

// Removes everything inside the open folder, depth first. Each entry is looked
// at without following links: a link is removed itself, never what it names.
void removeContents(int folderFd) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const int sub =
                ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                removeContents(sub);
                ::close(sub);
            }
            ::unlinkat(folderFd, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folderFd, name, 0);
        }
    }
    ::closedir(dir);
}

// Removes the folder `name` of the open folder `parentFd` when it is a job
// folder of ours whose lock can be taken, or whose lock this job holds
// already as `heldLockFd` (-1 when it holds none).
bool removeIfFree(int parentFd, const QByteArray& name, int heldLockFd) {
    const int folderFd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    bool removed = false;
    struct stat folderInfo {};
    struct stat lockInfo {};
    int lockFd = heldLockFd;
    if (lockFd < 0 && ::fstat(folderFd, &folderInfo) == 0 && folderInfo.st_uid == ::getuid())
        lockFd = ::openat(folderFd, LockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool free =
        heldLockFd >= 0 || (lockFd >= 0 && ::fstat(lockFd, &lockInfo) == 0 &&
                            S_ISREG(lockInfo.st_mode) && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0);
    if (free) {
        // Still locked while it goes, so a second cleaner passes it over.
        removeContents(folderFd);
        removed = ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
    }
    if (lockFd >= 0 && lockFd != heldLockFd)
        ::close(lockFd);
    ::close(folderFd);
    return removed;
}

int openFolder(const QString& folder) {
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

bool JobFolder::IsJobFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^corvane-job-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

int JobFolder::RemoveAbandoned(const QString& parent) {
    const int parentFd = openFolder(parent);
    if (parentFd < 0)
        return 0;
    int removed = 0;
    const QStringList names = QDir(parent).entryList(
        {NamePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (IsJobFolderName(name) && removeIfFree(parentFd, QFile::encodeName(name), -1))
            ++removed;
    ::close(parentFd);
    return removed;
}

bool JobFolder::create(const QString& parent, QString* reason) {
    remove();
    RemoveAbandoned(parent);
    QByteArray folder = QFile::encodeName(parent + NamePrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(folder.data())) {
        *reason = qt_error_string(errno);
        return false;
    }
    // Locked under a passing name, then renamed: ".lock" exists only while held.
    const QByteArray newLock = folder + '/' + NewLockName;
    const QByteArray lock = folder + '/' + LockName;
    const int fd =
        ::open(newLock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(newLock.constData(), lock.constData()) != 0) {
        *reason = qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(newLock.constData());
        ::rmdir(folder.constData());
        return false;
    }
    // For a person who wonders whose folder it is.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    m_lockFd = fd;
    m_path = QFile::decodeName(folder) + QLatin1Char('/');
    return true;
}

void JobFolder::remove() {
    if (m_path.isEmpty())
        return;
    const QString folder = m_path.chopped(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const int parentFd = openFolder(folder.left(slash + 1));
    if (parentFd >= 0) {
        removeIfFree(parentFd, QFile::encodeName(folder.mid(slash + 1)), m_lockFd);
        ::close(parentFd);
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
}

JobFolder::~JobFolder() {
    remove();
}
