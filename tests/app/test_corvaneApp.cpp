/*
 * Tests the program's start-up, run in-process and as a separate process. In-process, a CorvaneApp
 * is built over a temporary application folder holding only a Preferences.ini and one real clip,
 * and the window is checked before and after show(). As a separate process, the built program is
 * started with every display variable removed, and its exit code and error text are checked.
 */
#include "app/corvaneApp.h"
#include "gui/mainwindow/mainForm.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

class TestCorvaneApp final : public QObject {
    Q_OBJECT
private slots:
    // Start-up builds the window over the given application folder, reads
    // the command line into the list before showing, and styles the program.
    void startsWithTheCommandLine() {
        TestAppDir appDir;
        // The Version value in this file is what the title check below expects to see after
        // "Corvane V".
        appDir.writeFile(QStringLiteral("Preferences.ini"), "[Main]\nVersion=2.1\n");
        // The non-ASCII letter in the clip's name checks that such paths survive the command line.
        const QString clip = appDir.filePath(QStringLiteral("in/Clip ü.avi"));
        QDir().mkpath(appDir.filePath(QStringLiteral("in")));
        ClipSpec spec;
        spec.audio = false;
        QString error;
        QVERIFY2(MakeClip(clip, spec, &error), qPrintable(error));

        // The second path names no file, so only the real clip reaches the list and the count is
        // 1.
        CorvaneApp app(appDir.path(), {clip, appDir.filePath(QStringLiteral("in/missing.avi"))});
        TMainForm& form = app.mainForm();
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvane V2.1"));
        QCOMPARE(form.model()->count(), 1);
        QVERIFY(!form.isVisible());
        // Nothing else sets the output box here, and it starts out with the application folder's
        // path.
        QCOMPARE(form.edtOutputFile()->text(), appDir.path());
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QHeaderView")));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The style sheet is application-wide, so it is cleared so that it cannot outlast this
        // test.
        qApp->setStyleSheet(QString());
    }

    // Exits normally with code 1 and a one-line "no display" message when no display can be
    // reached.
    void withoutDisplayFailsWithOneLine() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the platform plugin has no display to open.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.start(TestAppDir::buildAppDir() + QStringLiteral("corvane"), {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString message = QString::fromUtf8(program.readAllStandardError()).trimmed();
        QVERIFY2(message.contains(QLatin1String("no display")), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    }
};

QTEST_MAIN(TestCorvaneApp)
#include "test_corvaneApp.moc"
