#include "app/corvaneApp.h"
#include "gui/mainwindow/mainForm.h"
#include "tests/shell/readOnlyFolder.h"
#include "tests/support/testAppDir.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList visibleMessages() {
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible())
                texts << box->text();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            texts << box->text();
    return texts;
}

} // namespace

// The program installed where its user may not write: it starts, keeps its
// settings in the user's folder and closes without an error.
class TestInstalledCopy final : public QObject {
    Q_OBJECT
private slots:
    void closesWithoutAWriteError() {
        TestAppDir app;
        TestAppDir home;
        QVERIFY(app.installShippedProfiles());
        const QByteArray shipped("[Main]\nVersion=1.5\n\n[Default]\nAsk=1\n");
        app.writeFile(QStringLiteral("Preferences.ini"), shipped);
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        const ReadOnlyFolder readOnly(app.path());
        if (!readOnly.isEffective())
            QSKIP("this file system lets the test user write into a read-only folder");

        const QString output = home.filePath(QStringLiteral("Videos/joined.avi"));
        {
            CorvaneApp corvane(app.path(), {});
            TMainForm& form = corvane.mainForm();
            corvane.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The desktop finds the menu entry and icon by this name; every
            // window shows the program's icon.
            QCOMPARE(QGuiApplication::desktopFileName(),
                     QStringLiteral("org.example.corvane.Corvane"));
            QVERIFY(!QApplication::windowIcon().isNull());
            QVERIFY(!form.windowIcon().pixmap(48, 48).isNull());
            form.edtOutputFile()->setText(output);
            QVERIFY(form.close());
            // A failed store shows its box before close() returns.
            QCOMPARE(visibleMessages(), QStringList());
        }
        const QByteArray stored =
            contentOf(home.filePath(QStringLiteral("config/Corvane/Preferences.ini")));
        QVERIFY2(stored.contains(QByteArray("Output File=" + output.toUtf8() + "\n")),
                 stored.constData());
        QVERIFY2(stored.contains("[Default]\nAsk=1\n"), stored.constData());
        QCOMPARE(contentOf(app.filePath(QStringLiteral("Preferences.ini"))), shipped);

        // The next start shows what the last one stored.
        CorvaneApp again(app.path(), {});
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again.mainForm()));
        QCOMPARE(again.mainForm().edtOutputFile()->text(), output);
    }
};

QTEST_MAIN(TestInstalledCopy)
#include "test_installedCopy.moc"
