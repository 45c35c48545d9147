/*
 * Checks the files the build places in the application folder: the compiled help file, the shipped
 * Preferences.ini and the script that copies it there. The help checks run the chmls command
 * through run(), either listing the archive's pages or extracting one page into a scratch folder
 * and reading it with contentOf(). The preferences check reads the built file through IniFile, and
 * the copy check runs a cmake script twice against a scratch destination. Paths come from
 * TestAppDir, so the built application folder must exist before these tests run.
 */
#include "core/base/iniFile.h"
#include "tests/support/testAppDir.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Runs a tool to its end; tests may wait where the program never does.
QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    // Merging the error stream into the output gives the caller both streams as one text.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 30 seconds; a tool that hangs returns the marker text and leaves *exitCode
    // untouched, so the caller's preset value stands.
    if (!process.waitForFinished(30000))
        return QStringLiteral("<did not finish>");
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The process has already finished here, so the buffer holds all of its remaining merged
    // output.
    return QString::fromUtf8(process.readAll());
}

// A marker stands in for the contents when the file cannot be opened, so a missing file fails a
// comparison instead of matching an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestAppFolderFiles final : public QObject {
    Q_OBJECT
private slots:
    void helpFileListsItsPages() {
        const QString help = TestAppDir::buildAppDir() + QStringLiteral("CorvaneHelp.chm");
        // The path goes into the failure text, so a missing build output names the place that was
        // checked.
        QVERIFY2(QFile::exists(help), qPrintable(help));
        int exitCode = -1;
        const QString listing =
            run(QStringLiteral("chmls"), {QStringLiteral("list"), help}, &exitCode);
        QCOMPARE(exitCode, 0);
        // Each name, leading slash included, is matched anywhere in the listing text, and a
        // failure names the missing page.
        for (const char* page : {"/index.html", "/adding-files.html", "/profiles.html",
                                 "/output-file.html", "/preferences.html", "/joining.html",
                                 "/messages.html", "/support.html", "/toc.hhc", "/style.css"})
            QVERIFY2(listing.contains(QLatin1String(page)), page);
    }

    // The message page quotes the program's own texts; a sample of them, pulled
    // out of the compiled file, must read exactly as the program shows them.
    void helpQuotesTheMessages() {
        const QString help = TestAppDir::buildAppDir() + QStringLiteral("CorvaneHelp.chm");
        TestAppDir out;
        int exitCode = -1;
        // The tool's printed output is ignored; only its exit code and the extracted file are
        // checked.
        run(QStringLiteral("chmls"),
            {QStringLiteral("extract"), help, QStringLiteral("/messages.html"),
             out.filePath(QStringLiteral("messages.html"))},
            &exitCode);
        QCOMPARE(exitCode, 0);
        const QByteArray page = contentOf(out.filePath(QStringLiteral("messages.html")));
        // These byte strings are matched against the raw page, so each must appear there exactly
        // as written, with no markup or entities inside it.
        for (const char* text :
             {"Please add at least 2 videos to the task for joining.",
              "The output path does not exist. Please specify another one.",
              "Please specify the output file.", "The joining is completed successfully.",
              "The Coversion is canceled.", "The Joining is canceled.",
              "Are you sure to load the default preferences?",
              "This file has been added to the Task List already. Are you sure to add it again?",
              "Unable to write to ",
              "These were not added to the Task List:", "not a video type that Corvane joins",
              "Cannot Write Output", "Output Name Too Long", "Output Is an Input"})
            QVERIFY2(page.contains(text), text);
    }

    void shippedPreferences() {
        // Reads the copy in the built application folder, not the source file, so this checks what
        // the build ships.
        const IniFile shipped(TestAppDir::buildAppDir() + QStringLiteral("Preferences.ini"));
        QCOMPARE(shipped.readString(QStringLiteral("Main"), QStringLiteral("Version"), QString()),
                 QStringLiteral("1.5"));
        // [Default] is complete, and carries no temp folder.
        for (const char* key : {"Output File", "Auto Open Dir", "Auto Exit", "Auto Turn Off", "Ask",
                                "Overwrite", "Rename"})
            QVERIFY2(shipped.readString(QStringLiteral("Default"), QLatin1String(key),
                                        QStringLiteral("<absent>")) != QLatin1String("<absent>"),
                     key);
        // Temp Dir must be missing outright, because an empty value would read back as an empty
        // string rather than as the marker.
        QCOMPARE(shipped.readString(QStringLiteral("Default"), QStringLiteral("Temp Dir"),
                                    QStringLiteral("<absent>")),
                 QStringLiteral("<absent>"));
    }

    // The build's copy step never replaces a person's Preferences.ini.
    void rebuildKeepsExistingPreferences() {
        TestAppDir dir;
        const QString script =
            TestAppDir::sourceDir() + QStringLiteral("resources/preferences/copyIfAbsent.cmake");
        const QString source =
            TestAppDir::sourceDir() + QStringLiteral("resources/preferences/Preferences.ini");
        const QString destination = dir.filePath(QStringLiteral("Preferences.ini"));
        // cmake reads -D definitions given before -P, so SOURCE and DESTINATION are already set
        // when the script runs.
        const QStringList arguments{QStringLiteral("-DSOURCE=") + source,
                                    QStringLiteral("-DDESTINATION=") + destination,
                                    QStringLiteral("-P"), script};
        int exitCode = -1;
        run(QStringLiteral("cmake"), arguments, &exitCode);
        QCOMPARE(exitCode, 0);
        // On the first run the destination did not exist, so the script must have copied the
        // source byte for byte.
        QCOMPARE(contentOf(destination), contentOf(source));

        // This replaces the copy with user content; the second run must leave these exact bytes
        // alone.
        dir.writeFile(QStringLiteral("Preferences.ini"), "[Main]\nTemp Dir=/mine/\n");
        run(QStringLiteral("cmake"), arguments, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(contentOf(destination), QByteArray("[Main]\nTemp Dir=/mine/\n"));
    }
};

QTEST_GUILESS_MAIN(TestAppFolderFiles)
#include "test_appFolderFiles.moc"
