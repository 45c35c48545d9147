/*
 * Checks the program's fixed file-dialog filters and input mask character for character, and the
 * conversion of the pipe-separated open filter into Qt's double-semicolon form. It also checks the
 * window caption and helper file paths that a test application folder yields with and without a
 * preferences file, and how a path splits into folder, file name and extension. Each test calls
 * free functions, or reads a ProgramInfo from a TestAppDir, and shares no state with the others.
 */
#include "core/base/programInfo.h"
#include "tests/support/testAppDir.h"

#include <QTest>

class TestProgramInfo final : public QObject {
    Q_OBJECT
private slots:
    void dialogFiltersReadExactly() {
        // Descriptions and patterns alternate, joined by bars. The save list has nine pairs and,
        // unlike the open list, has no MPEG entry but does have an FLV one.
        QCOMPARE(SaveDialogFilter(),
                 QStringLiteral("AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MP4 Files "
                                "(*.mp4)|*.mp4|WMV Files (*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB "
                                "Files (*.vob)|*.vob|ASF Files (*.asf)|*.asf|FLV Files "
                                "(*.flv)|*.flv|All Files (*.*)|*.*"));
        // The first pair offers every supported pattern at once, with the same text as InputMask,
        // trailing semicolon included.
        QCOMPARE(OpenDialogFilter(),
                 QStringLiteral(
                     "All Support "
                     "Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;*.mpeg;"
                     "*.mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files "
                     "(*.mpg)|*.mpg|MPEG Files (*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                     "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                     "(*.asf)|*.asf|All Files (*.*)|*.*"));
        QCOMPARE(InputMask(), QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;"));
    }

    void qtFilterKeepsEveryPattern() {
        // Ten description and pattern pairs become ten entries: the combined one, eight types and
        // All Files. In the combined entry the semicolons turn into spaces and the trailing one is
        // dropped.
        const QStringList entries = ToQtFilter(OpenDialogFilter()).split(QStringLiteral(";;"));
        QCOMPARE(
            entries.first(),
            QStringLiteral("All Support Files(*.avi *.mpg *.mpeg *.mp4 *.wmv *.mov *.vob *.asf)"));
        QCOMPARE(entries.last(), QStringLiteral("All Files (*.*)"));
        QCOMPARE(entries.size(), 10);
    }

    void versionComesFromPreferences() {
        TestAppDir dir;
        // With no Preferences.ini in the folder, the caption carries the default version.
        QCOMPARE(dir.info().caption(), QStringLiteral("Corvane V1.5"));
        dir.writeFile(QStringLiteral("Preferences.ini"), "[main]\nversion = 2.0\n");
        const ProgramInfo info = dir.info();
        QCOMPARE(info.caption(), QStringLiteral("Corvane V2.0"));
        // The expected paths append the file name to path() with no separator, so they hold only
        // when path() ends in one.
        QCOMPARE(info.encoderPath, dir.path() + QStringLiteral("asapi.dll"));
        QCOMPARE(info.helpFilePath, dir.path() + QStringLiteral("CorvaneHelp.chm"));
    }

    void pathParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // The extension is taken from the last dot and keeps that dot. The folder loses its
        // trailing slash, except at the root.
        QTest::newRow("plain") << "/home/a/clip.one.mpg"
                               << "/home/a"
                               << "clip.one.mpg"
                               << ".mpg";
        QTest::newRow("root") << "/a.avi"
                              << "/"
                              << "a.avi"
                              << ".avi";
        QTest::newRow("bare") << "movie.mpg"
                              << ""
                              << "movie.mpg"
                              << ".mpg";
        // A trailing slash leaves both the name and the extension empty.
        QTest::newRow("folder only") << "/home/v/"
                                     << "/home/v"
                                     << ""
                                     << "";
        QTest::newRow("colon is a name character") << "/x/a:b.avi"
                                                   << "/x"
                                                   << "a:b.avi"
                                                   << ".avi";
        // A dot inside the folder is not read as the extension of a name that has none.
        QTest::newRow("dot in folder") << "/x.d/name"
                                       << "/x.d"
                                       << "name"
                                       << "";
    }
    void pathParts() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QCOMPARE(FolderPart(path), folder);
        QCOMPARE(FileNamePart(path), name);
        QCOMPARE(ExtensionOf(path), ext);
    }
};

QTEST_GUILESS_MAIN(TestProgramInfo)
#include "test_programInfo.moc"
