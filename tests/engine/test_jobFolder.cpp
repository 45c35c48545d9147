#include "core/engine/jobFolder.h"
#include "tests/support/testAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// A folder as a job that was killed leaves it: its name, a lock file no one
// holds, and intermediates.
QString makeAbandoned(const TestAppDir& dir, const QString& name) {
    dir.writeFile(name + QStringLiteral("/.lock"), "4711\n");
    dir.writeFile(name + QStringLiteral("/0.avi"), "half an intermediate");
    return dir.filePath(name);
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestJobFolder final : public QObject {
    Q_OBJECT

private slots:
    void madeLockedAndRemoved() {
        TestAppDir temp;
        JobFolder folder;
        QString reason;
        QVERIFY2(folder.create(temp.path(), &reason), qPrintable(reason));
        QVERIFY(folder.path().startsWith(temp.path()));
        QVERIFY(folder.path().endsWith(QLatin1Char('/')));
        QVERIFY(JobFolder::IsJobFolderName(QDir(folder.path()).dirName()));
        QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral(".lock")});
        // Another process cannot take the lock while the job runs.
        QCOMPARE(QProcess::execute(QStringLiteral("flock"),
                                   {QStringLiteral("-n"), folder.path() + QStringLiteral(".lock"),
                                    QStringLiteral("true")}),
                 1);

        temp.writeFile(QDir(folder.path()).dirName() + QStringLiteral("/1.avi"), "x");
        folder.remove();
        QVERIFY(folder.path().isEmpty());
        QCOMPARE(entriesOf(temp.path()), QStringList());
    }

    void twoJobsTwoFolders() {
        TestAppDir temp;
        JobFolder first;
        JobFolder second;
        QString reason;
        QVERIFY(first.create(temp.path(), &reason));
        QVERIFY(second.create(temp.path(), &reason));
        QVERIFY(first.path() != second.path());
        // Each job's cleaning leaves the other's folder alone.
        QCOMPARE(JobFolder::RemoveAbandoned(temp.path()), 0);
        QVERIFY(QFileInfo(first.path()).isDir());
        QVERIFY(QFileInfo(second.path()).isDir());
    }

    // The next job removes what a killed job left, and only that.
    void abandonedFoldersGoOthersStay() {
        TestAppDir temp;
        const QString abandoned = makeAbandoned(temp, QStringLiteral("corvane-job-Ab12cD"));
        JobFolder running;
        QString reason;
        QVERIFY(running.create(temp.path(), &reason));

        // Not ours, or not abandoned: each must stay as it is.
        temp.writeFile(QStringLiteral("corvane-job-nolock/0.avi"), "x"); // no lock file
        temp.writeFile(QStringLiteral("corvane-job-x/.lock"), "");       // not our name pattern
        temp.writeFile(QStringLiteral("my-videos/.lock"), "");
        temp.writeFile(QStringLiteral("corvane-job-ffffff"), "a file, not a folder");
        temp.writeFile(QStringLiteral("0.avi"), "the user's own file");
        // A link with our name to a folder that looks abandoned: not followed.
        const QString target = makeAbandoned(temp, QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(target, temp.filePath(QStringLiteral("corvane-job-LiNk00"))));
        // An abandoned folder holding a link to a file outside: the link goes, the file stays.
        const QString withLink = makeAbandoned(temp, QStringLiteral("corvane-job-Zz9900"));
        const QString outside = temp.writeFile(QStringLiteral("keep.avi"), "precious");
        QVERIFY(QFile::link(outside, withLink + QStringLiteral("/1.avi")));
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("my-videos")),
                            withLink + QStringLiteral("/sub")));

        JobFolder next;
        QVERIFY(next.create(temp.path(), &reason));
        QVERIFY(!QFileInfo::exists(abandoned));
        QVERIFY(!QFileInfo::exists(withLink));
        QVERIFY(QFileInfo(running.path()).isDir());
        QVERIFY(QFileInfo(next.path()).isDir());
        for (const char* kept :
             {"corvane-job-nolock/0.avi", "corvane-job-x/.lock", "my-videos/.lock",
              "corvane-job-ffffff", "0.avi", "elsewhere/.lock", "elsewhere/0.avi", "keep.avi"})
            QVERIFY2(QFileInfo::exists(temp.filePath(QString::fromLatin1(kept))), kept);
        QVERIFY(QFileInfo(temp.filePath(QStringLiteral("corvane-job-LiNk00"))).isSymLink());
    }

    // A lock held by another process (a second copy of the program) keeps
    // its folder; once that process has gone, the folder goes.
    void lockOfAnotherProcess() {
        TestAppDir temp;
        const QString other = makeAbandoned(temp, QStringLiteral("corvane-job-Other1"));
        // One process that takes the lock and then only waits, as a job does.
        QProcess holder;
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9<\"$1\" && flock 9 && exec sleep 60"),
                      QStringLiteral("sh"), other + QStringLiteral("/.lock")});
        QVERIFY(holder.waitForStarted());
        // It holds the lock once a try from here fails.
        QTRY_COMPARE_WITH_TIMEOUT(
            QProcess::execute(
                QStringLiteral("flock"),
                {QStringLiteral("-n"), other + QStringLiteral("/.lock"), QStringLiteral("true")}),
            1, 10000);
        QCOMPARE(JobFolder::RemoveAbandoned(temp.path()), 0);
        QVERIFY(QFileInfo::exists(other + QStringLiteral("/0.avi")));

        holder.kill(); // killed as a job may be
        QVERIFY(holder.waitForFinished());
        // The lock went with the process's end, before waitForFinished returned.
        QCOMPARE(JobFolder::RemoveAbandoned(temp.path()), 1);
        QVERIFY(!QFileInfo::exists(other));
    }

    void cannotBeMade() {
        TestAppDir temp;
        const QString notAFolder = temp.writeFile(QStringLiteral("file"), "x");
        JobFolder folder;
        QString reason;
        QVERIFY(!folder.create(notAFolder + QLatin1Char('/'), &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(folder.path().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJobFolder)
#include "test_jobFolder.moc"
