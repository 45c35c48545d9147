#include "core/base/programInfo.h"
#include "core/shell/preferencesFile.h"
#include "tests/shell/readOnlyFolder.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/testAppDir.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QByteArray Shipped("[Main]\nVersion=1.5\n\n[Default]\nOutput File=\nAuto Open Dir=1\n");

// Sets an environment variable for one test, or removes it for an empty value.
class ScopedVariable final {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Where the program keeps what it writes: beside itself while it may write
// there (a portable copy), in the user's folders when it is installed read-only.
class TestUserFiles final : public QObject {
    Q_OBJECT
private slots:
    void portableCopyKeepsEverythingBesideIt() {
        TestAppDir app;
        TestAppDir home;
        const ScopedVariable config("XDG_CONFIG_HOME",
                                    home.filePath(QStringLiteral("cfg")).toUtf8());
        const ProgramInfo info = app.info();
        QCOMPARE(info.preferencesPath, app.filePath(QStringLiteral("Preferences.ini")));
        QCOMPARE(info.defaultTempDir, app.filePath(QStringLiteral("temp/")));
        QCOMPARE(ReadPreferences(info).tempDir, app.filePath(QStringLiteral("temp/")));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("cfg"))));
    }

    // The XDG variables when set, else the usual folders under the home folder.
    void installedCopyUsesTheUsersFolders_data() {
        QTest::addColumn<bool>("variablesSet");
        QTest::newRow("XDG variables") << true;
        QTest::newRow("home folder fallback") << false;
    }
    void installedCopyUsesTheUsersFolders() {
        QFETCH(bool, variablesSet);
        TestAppDir app;
        TestAppDir home;
        app.writeFile(QStringLiteral("Preferences.ini"), Shipped);
        const QString configHome = variablesSet ? home.filePath(QStringLiteral("cfg/"))
                                                : home.filePath(QStringLiteral(".config/"));
        const QString cacheHome = variablesSet ? home.filePath(QStringLiteral("cache/"))
                                               : home.filePath(QStringLiteral(".cache/"));
        const ScopedVariable homeVariable("HOME", home.path().toUtf8());
        const ScopedVariable config("XDG_CONFIG_HOME",
                                    variablesSet ? configHome.toUtf8() : QByteArray());
        const ScopedVariable cache("XDG_CACHE_HOME",
                                   variablesSet ? cacheHome.toUtf8() : QByteArray());
        const ReadOnlyFolder readOnly(app.path());
        if (!readOnly.isEffective())
            QSKIP("this file system lets the test user write into a read-only folder");

        const ProgramInfo info = app.info();
        const QString userPreferences = configHome + QStringLiteral("Corvane/Preferences.ini");
        QCOMPARE(info.preferencesPath, userPreferences);
        QCOMPARE(info.defaultTempDir, cacheHome + QStringLiteral("Corvane/temp/"));
        // The user's copy starts as the shipped one, and the job can make the
        // temp folder with one step, as beside the program.
        QCOMPARE(contentOf(userPreferences), Shipped);
        QVERIFY(QFileInfo(cacheHome + QStringLiteral("Corvane")).isDir());
        QCOMPARE(ReadPreferences(info).tempDir, info.defaultTempDir);

        // Closing the window stores without an error, into the user's copy.
        FakePrompter prompter;
        QVERIFY(WriteMainPreferences(info, {3, QStringLiteral("/out/joined.avi")}, prompter));
        Preferences changed = ReadPreferences(info);
        changed.openDir = false;
        QVERIFY(WritePreferences(info, changed, prompter));
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(contentOf(app.filePath(QStringLiteral("Preferences.ini"))), Shipped);

        // The next start reads the user's copy and does not seed it again.
        const ProgramInfo next = app.info();
        QCOMPARE(ReadMainPreferences(next).profile, 3);
        QCOMPARE(ReadMainPreferences(next).outputFile, QStringLiteral("/out/joined.avi"));
        QVERIFY(!ReadPreferences(next).openDir);
        // The shipped defaults are still there for Load Default.
        QVERIFY(ReadDefaultPreferences(next, changed).openDir);
    }

    // The version is the program's: a user's copy seeded by an older version
    // does not hold it back.
    void versionComesFromTheInstalledCopy() {
        TestAppDir app;
        TestAppDir home;
        app.writeFile(QStringLiteral("Preferences.ini"), "[Main]\nVersion=1.6\n");
        home.writeFile(QStringLiteral("Corvane/Preferences.ini"), "[Main]\nVersion=1.5\n");
        const ScopedVariable config("XDG_CONFIG_HOME", home.path().toUtf8());
        const ScopedVariable cache("XDG_CACHE_HOME",
                                   home.filePath(QStringLiteral("cache")).toUtf8());
        const ReadOnlyFolder readOnly(app.path());
        if (!readOnly.isEffective())
            QSKIP("this file system lets the test user write into a read-only folder");
        const ProgramInfo info = app.info();
        QCOMPARE(info.caption(), QStringLiteral("Corvane V1.6"));
        QCOMPARE(contentOf(info.preferencesPath), QByteArray("[Main]\nVersion=1.5\n"));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userFiles.moc"
