/*
 * Builds the whole application over a test folder that holds the shipped profiles plus one custom
 * profile. It then drives the main window the way a user would. The profile combo box must list
 * exactly the catalogue. Moving through it must load each profile into the application's encoding
 * choices. The setting button must open the output settings dialog modally over the main window
 * until OK closes it.
 */
#include "app/corvaneApp.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/profiles/outputSettingsForm.h"
#include "core/profiles/profileCatalogue.h"

#include "tests/support/testAppDir.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

// The profile list and the output settings dialog as the program puts them
// together around its main window.
class TestProfileWiring final : public QObject {
    Q_OBJECT

private slots:
    void profileListChoosesAndTheSettingButtonOpensTheDialog() {
        TestAppDir appDir;
        QVERIFY(appDir.installShippedProfiles());
        // The name sorts last and the extension is upper case, so the file ends the list and
        // loading it shows that extension matching ignores case. Its Type and its single Video
        // Codec caption are the values checked later.
        appDir.writeFile(QStringLiteral("Profiles/Zz Custom.BPF"),
                         "[Main]\nType=mov\n[Video Codec]\nItems=1\nCaption0=Mine\nIndex=0\n");
        CorvaneApp app(appDir.path(), {});
        TMainForm& form = app.mainForm();
        QComboBox* profiles = form.cmbProfile();
        QStringList shown;
        for (int i = 0; i < profiles->count(); ++i)
            shown << profiles->itemText(i);
        QCOMPARE(shown, ProfileCatalogue(appDir.filePath(QStringLiteral("Profiles/"))));
        QCOMPARE(shown.last(), QStringLiteral("Zz Custom"));

        // Key clicks only reach the combo box once the window is exposed and active.
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Choosing the last profile, written with an upper-case extension, loads it.
        profiles->setFocus();
        // End selects the last item, and the choice loads at once: outputExt becomes ".mov" from
        // the custom file's Type.
        QTest::keyClick(profiles, Qt::Key_End);
        QCOMPARE(profiles->currentText(), QStringLiteral("Zz Custom"));
        QCOMPARE(app.encodingChoices().outputExt, QStringLiteral(".mov"));
        QCOMPARE(app.encodingChoices().text(SettingBox::Vcodec), QStringLiteral("Mine"));
        QTest::keyClick(profiles, Qt::Key_Home);
        QCOMPARE(app.encodingChoices().outputExt, QStringLiteral(".avi"));

        TopSettingForm& dialog = app.opSettingForm();
        QVERIFY(!dialog.isVisible());
        // While the dialog is open the main window is disabled. Its audio codec box reflects the
        // first profile, which Home selected just before.
        QTest::mouseClick(form.bbtnSetting(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(!form.isEnabled());
        QCOMPARE(dialog.settingBox(SettingBox::Acodec)->currentText(), QStringLiteral("MP3"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(form.isEnabled());
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestProfileWiring)
#include "test_profileWiring.moc"
