/*
 * Tests how the shell windows are wired to the real main window. The profile choice and output
 * file are restored from Preferences.ini on first show and stored again on close. Toolbar buttons
 * open help, the about box and the settings dialog. One test runs the whole program with the
 * shipped profiles installed. The Fixture writes the stored file only when it is non-empty and
 * fills the profile list before ShellWindows is built. Settings-dialog messages go to their own
 * prompter, and main-window messages go to main.prompter.
 */
#include "app/corvaneApp.h"
#include "app/shellWindows.h"
#include "gui/shell/aboutForm.h"
#include "gui/shell/settingForm.h"
#include "tests/app/mainFormFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The real main window with the shell's windows wired to it.
struct Fixture {
    MainFormFixture main;
    Preferences preferences;
    FakePrompter settingsPrompter;
    std::unique_ptr<ShellWindows> shell;

    explicit Fixture(const QByteArray& stored = QByteArray(), int profiles = 3) {
        if (!stored.isEmpty())
            main.appDir.writeFile(QStringLiteral("Preferences.ini"), stored);
        // Items are named "Profile 0", "Profile 1" and so on, so a stored index can be checked
        // against a known list.
        for (int i = 0; i < profiles; ++i)
            main.form->cmbProfile()->addItem(QStringLiteral("Profile %1").arg(i));
        shell = std::make_unique<ShellWindows>(*main.form, main.appDir.info(), preferences,
                                               main.prompter, main.opener, main.fileDialogs,
                                               main.folderChooser, &settingsPrompter);
    }
    TMainForm& form() const { return *main.form; }
    void show() const {
        main.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.form.get()));
    }
    QString prefsPath() const { return main.appDir.filePath(QStringLiteral("Preferences.ini")); }
    // Unlike the settings-form fixture, this returns null for a missing control instead of
    // aborting.
    template <typename T> T* settingsControl(const char* name) const {
        return shell->settingForm().findChild<T*>(QLatin1String(name));
    }
};

} // namespace

class TestShellWindows final : public QObject {
    Q_OBJECT
private slots:
    void firstShowRestoresProfileAndOutputFile_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("outputFile");
        QTest::newRow("first run: the first profile, empty output") << QByteArray() << 0 << "";
        QTest::newRow("stored position and file")
            << QByteArray("[Main]\nProfile=2\nOutput File=/v/joined.avi\n") << 2 << "/v/joined.avi";
        // With three profiles, a stored position of 7 is out of range, and the selection becomes
        // -1.
        QTest::newRow("7 of three profiles selects nothing")
            << QByteArray("[Main]\nProfile=7\n") << -1 << "";
    }
    void firstShowRestoresProfileAndOutputFile() {
        QFETCH(QByteArray, stored);
        QFETCH(int, selected);
        QFETCH(QString, outputFile);
        Fixture f(stored);
        // Clearing the selection first means only the restore can set it. profileChanged must fire
        // exactly once, even when the result is -1.
        f.form().cmbProfile()->setCurrentIndex(-1);
        QSignalSpy changed(&f.form(), &TMainForm::profileChanged);
        f.show();
        QCOMPARE(f.form().cmbProfile()->currentIndex(), selected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), selected);
        QCOMPARE(f.form().edtOutputFile()->text(), outputFile);
    }

    // The whole program: the stored position loads that profile into the
    // encoding choices, and closing stores the position again.
    void wholeProgramRemembersTheProfile_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("second profile") << 1 << true;
        QTest::newRow("position beyond the list") << 99 << false;
    }
    void wholeProgramRemembersTheProfile() {
        QFETCH(int, stored);
        QFETCH(bool, loaded);
        TestAppDir dir;
        // Installs the shipped profiles so the list has more than two entries and position 1 names
        // a real profile file.
        QVERIFY(dir.installShippedProfiles());
        dir.writeFile(QStringLiteral("Preferences.ini"),
                      "[Main]\nProfile=" + QByteArray::number(stored) + "\nOutput File=/v/x.avi\n");
        {
            CorvaneApp app(dir.path(), {});
            QComboBox* profiles = app.mainForm().cmbProfile();
            QVERIFY(profiles->count() > 2);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app.mainForm()));
            QCOMPARE(app.mainForm().edtOutputFile()->text(), QStringLiteral("/v/x.avi"));
            if (loaded) {
                QCOMPARE(profiles->currentIndex(), stored);
                // A loaded profile puts into the encoding choices a path ending in the selected
                // entry's name plus .bpf.
                QVERIFY(app.encodingChoices().profilePath.endsWith(profiles->currentText() +
                                                                   QStringLiteral(".bpf")));
            } else {
                QCOMPARE(profiles->currentIndex(), -1);
                QCOMPARE(app.encodingChoices().profilePath, QString());
            }
            app.mainForm().close();
        }
        // An out-of-range position is stored back as -1, not as the value that was read.
        QVERIFY(contentOf(dir.filePath(QStringLiteral("Preferences.ini")))
                    .contains(
                        QByteArray("Profile=" + QByteArray::number(loaded ? stored : -1) + "\n")));
    }

    void withoutProfilesNothingIsApplied() {
        Fixture f(QByteArray("[Main]\nProfile=0\n"), 0);
        QSignalSpy changed(&f.form(), &TMainForm::profileChanged);
        f.show();
        // With an empty profile list, a stored Profile=0 selects nothing and emits no change.
        QCOMPARE(changed.count(), 0);
    }

    void closingStoresProfileAndOutputFile() {
        Fixture f;
        f.show();
        f.form().cmbProfile()->setCurrentIndex(1);
        f.form().edtOutputFile()->setText(QStringLiteral("/v/out put.mp4"));
        f.form().close();
        // The window's own place follows in a section of its own.
        const QByteArray stored = contentOf(f.prefsPath());
        // In the stored file, Profile comes first and Output File second, both under [Main],
        // followed by a separate [Window] section that holds Geometry.
        QVERIFY2(stored.startsWith("[Main]\nProfile=1\nOutput File=/v/out put.mp4\n[Window]\n"
                                   "Geometry="),
                 stored.constData());
        QVERIFY(f.main.prompter.messages.isEmpty());
    }

    // A file that cannot be written is reported once, not once for each value.
    void failedStoreAtCloseIsReportedOnce() {
        Fixture f;
        f.show();
        // A folder at the file's path makes every write to Preferences.ini fail.
        QVERIFY(QDir().mkpath(f.prefsPath())); // a folder where the file should be
        f.form().close();
        QCOMPARE(f.main.prompter.texts(),
                 QStringList{QStringLiteral("Unable to write to ") + f.prefsPath()});
    }

    void helpAndMakerPage() {
        Fixture f;
        f.show();
        QTest::mouseClick(f.form().tbtnHelp(), Qt::LeftButton);
        // Help opens a help file inside the application folder, and a maker-page request opens a
        // web address through the same opener.
        QCOMPARE(f.main.opener.paths,
                 QStringList{f.main.appDir.path() + QStringLiteral("CorvaneHelp.chm")});
        emit f.form().makerPageRequested();
        QCOMPARE(f.main.opener.addresses,
                 QStringList{QStringLiteral("https://corvane.example.org/")});
    }

    void aboutFromTheToolBar() {
        Fixture f;
        f.show();
        QTest::mouseClick(f.form().tbtnAbout(), Qt::LeftButton);
        QVERIFY(f.shell->aboutForm().isVisible());
        // The about box disables the main window until it is closed.
        QVERIFY(!f.form().isEnabled());
        QVERIFY(f.shell->aboutForm().close());
        QVERIFY(f.form().isEnabled());
    }

    void settingsFromTheToolBar() {
        Fixture f(QByteArray("[Main]\nOutput File=/v/stored.avi\n"));
        f.show();
        QTest::mouseClick(f.form().tbtnSetting(), Qt::LeftButton);
        TSettingForm& settings = f.shell->settingForm();
        QVERIFY(settings.isVisible());
        QVERIFY(!f.form().isEnabled());
        QCOMPARE(f.settingsControl<QLineEdit>("edtOutputFile")->text(),
                 QStringLiteral("/v/stored.avi"));
        // The output file browse runs the main window's save dialog, owned by the settings dialog.
        f.main.fileDialogs.saveAnswers = {QStringLiteral("/v/chosen.mp4")};
        QTest::mouseClick(f.settingsControl<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(f.main.fileDialogs.saveCalls, 1);
        QCOMPARE(f.main.fileDialogs.lastOwner.data(), &settings);
        f.main.folderChooser.answers = {QStringLiteral("/data")};
        QTest::mouseClick(f.settingsControl<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(f.main.folderChooser.titles,
                 QStringList{QStringLiteral("Select the output directory.")});
        QTest::mouseClick(f.settingsControl<QPushButton>("btnOK"), Qt::LeftButton);
        QVERIFY(!settings.isVisible());
        QVERIFY(f.form().isEnabled());
        QCOMPARE(f.form().edtOutputFile()->text(), QStringLiteral("/v/chosen.mp4"));
        // The chosen /data gains its trailing slash before it is put in force and stored.
        QCOMPARE(f.preferences.tempDir, QStringLiteral("/data/"));
        QVERIFY(contentOf(f.prefsPath()).contains("Temp Dir=/data/\n"));
    }
};

QTEST_MAIN(TestShellWindows)
#include "test_shellWindows.moc"
