/*
 * Drives the settings dialog through Qt Test the way a user would and checks three things: what
 * the dialog shows, the Preferences object it changes in place, and the bytes of the stored file.
 * The Fixture can write a Preferences.ini into a temporary application folder. It then builds the
 * dialog over a stub main window, a scripted folder chooser and a fake prompter, so every outside
 * call can be observed. The stub's output-file box and save dialog reach the dialog only through
 * SettingFormLinks lambdas, which shows when the dialog reads or hands back the output file. Each
 * test builds its own Fixture, and create() can be called again to play a fresh start over the
 * same folder.
 */
#include "gui/shell/folderChooser.h"
#include "gui/shell/settingForm.h"
#include "tests/shell/readOnlyFolder.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/testAppDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Returns "<missing>" instead of empty bytes when the file cannot be opened, so a file that was
// never written cannot compare equal to an expected empty content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Stands in for the person choosing a folder, and records how it was asked.
struct ChoosingPerson final : FolderChooser {
    std::optional<QString> answer;
    QWidget* owner = nullptr;
    QString title;
    // These markers make a chooser that was never called differ from one called with an empty root
    // or path.
    QString root = QStringLiteral("<unset>");
    QString initialPath = QStringLiteral("<unset>");

    // Records every argument before answering, so owner, title, root and starting path can be
    // checked even for a cancel. With no answer set it returns false and leaves path untouched, as
    // a cancelled chooser would.
    bool ChooseFolder(QWidget* ownerWindow, const QString& titleText, const QString& rootFolder,
                      QString& path) override {
        owner = ownerWindow;
        title = titleText;
        root = rootFolder;
        initialPath = path;
        if (!answer)
            return false;
        path = *answer;
        return true;
    }
};

// The main window as the settings dialog sees it: a real window with an
// output file box and a save dialog whose answer the test sets.
struct MainWindowStub {
    QWidget window;
    // Parented to window, so Qt deletes it together with the window.
    QLineEdit* outputFile = new QLineEdit(&window);
    std::optional<QString> saveDialogAnswer;
    int saveDialogRuns = 0;
    QWidget* saveDialogOwner = nullptr;
    ChoosingPerson folders;

    MainWindowStub() {
        // A fixed, shown geometry gives dialogFrame a known centre to check that the dialog is
        // centred over it.
        window.setGeometry(100, 80, 798, 542);
        window.show();
    }

    // Each lambda captures this, so the links work only while the stub lives. The Fixture declares
    // form after main, so the form is destroyed first.
    SettingFormLinks links() {
        SettingFormLinks links;
        links.mainOutputFile = [this] { return outputFile->text(); };
        links.setMainOutputFile = [this](const QString& text) { outputFile->setText(text); };
        links.browseOutputFile = [this](QWidget* owner) {
            ++saveDialogRuns;
            saveDialogOwner = owner;
            // An empty optional plays a cancelled save dialog. Each run is counted and its owner
            // is kept, so tests can check who parented the dialog.
            return saveDialogAnswer;
        };
        return links;
    }
};

// One dialog over one temporary application folder.
struct Fixture {
    TestAppDir dir;
    MainWindowStub main;
    FakePrompter prompter;
    Preferences inForce;
    std::unique_ptr<TSettingForm> form;

    // A null QByteArray, the default, writes no file and so plays a first run. A non-null array is
    // written as the whole file.
    explicit Fixture(const QByteArray& preferences = QByteArray()) {
        if (!preferences.isNull())
            dir.writeFile(QStringLiteral("Preferences.ini"), preferences);
        create();
    }
    // Start-up: the dialog loads the file when it is created.
    void create() {
        // Resetting inForce before building means values from an earlier dialog never leak into a
        // restart. The dialog is given inForce, and tests read it afterwards to see what the
        // dialog put in force.
        inForce = Preferences{};
        form = std::make_unique<TSettingForm>(inForce, dir.info(), &main.window, main.links(),
                                              main.folders, &prompter);
    }
    QString prefsPath() const { return dir.filePath(QStringLiteral("Preferences.ini")); }
    QByteArray file() const { return contentOf(prefsPath()); }

    // Finds the control by objectName and aborts the run with qFatal if it is absent, instead of
    // failing later on a null pointer.
    template <typename T> T* control(const char* name) const {
        T* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    bool checked(const char* name) const { return control<QAbstractButton>(name)->isChecked(); }
    // Clicks near the left edge: a check box or radio button reacts only on
    // its indicator and caption, not on the blank rest of its row.
    void click(const char* name) const {
        QAbstractButton* button = control<QAbstractButton>(name);
        // The click lands at x = 6, vertically centred, which is on the indicator of a check box
        // or radio button and inside a push button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    void show() const {
        form->show();
        // A failing QVERIFY here returns only from this helper: the failure is recorded, but the
        // caller goes on.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // What the dialog shows, in one comparable text.
    QString shown() const {
        // On a first run this gives "|<app folder>temp/|1|0|0|1|0|0": an empty output file, the
        // default temp folder, Open Dir checked, and Ask selected.
        QStringList parts{edit("edtOutputFile")->text(), edit("edtTempDir")->text()};
        for (const char* name :
             {"chkOpenDir", "chkExit", "chkTurnoff", "rdbAsk", "rdbOverWrite", "rdbRename"})
            parts << QString::number(checked(name));
        return parts.join(QLatin1Char('|'));
    }
};

// A stored file in which every [Main] value differs from the first-run defaults, with the Rename
// policy selected.
const QByteArray Edited = "[Main]\n"
                          "Output File=/videos/stored.avi\n"
                          "Temp Dir=/scratch/\n"
                          "Auto Open Dir=0\n"
                          "Auto Exit=1\n"
                          "Auto Turn Off=0\n"
                          "Ask=0\n"
                          "Overwrite=0\n"
                          "Rename=1\n";

} // namespace

class TestSettingForm final : public QObject {
    Q_OBJECT
private slots:
    // One row per button: its objectName and its exact caption, including the trailing space in
    // the first row and the & mnemonics. The two browse tool buttons carry no text.
    void controlsAndCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("chkOpenDir") << "chkOpenDir"
                                    << "Open the output directory when the task is completed. ";
        QTest::newRow("chkExit") << "chkExit"
                                 << "Exit the program when the task is completed.";
        QTest::newRow("chkTurnoff") << "chkTurnoff"
                                    << "Turn off the computer when the task is completed.";
        QTest::newRow("rdbAsk") << "rdbAsk"
                                << "Ask me.";
        QTest::newRow("rdbOverWrite") << "rdbOverWrite"
                                      << "Overwrite";
        QTest::newRow("rdbRename") << "rdbRename"
                                   << "Not overwrite (Rename to <Filename> + Index";
        QTest::newRow("btnDefault") << "btnDefault"
                                    << "&Load Default";
        QTest::newRow("btnOK") << "btnOK"
                               << "&OK";
        QTest::newRow("btnCancel") << "btnCancel"
                                   << "&Cancel";
        QTest::newRow("SpeedButton1") << "SpeedButton1"
                                      << "";
        QTest::newRow("SpeedButton2") << "SpeedButton2"
                                      << "";
    }
    void controlsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Fixture f;
        // The name is converted with toLatin1 because control() looks controls up by a C string.
        QCOMPARE(f.control<QAbstractButton>(name.toLatin1().constData())->text(), caption);
    }

    void dialogFrame() {
        Fixture f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(f.control<QGroupBox>("gpbOverWrite")->title(),
                 QStringLiteral("Output File Overwrite"));
        QCOMPARE(f.edit("edtOutputFile")
                     ->parentWidget()
                     ->findChild<QLabel*>(QStringLiteral("labOutputFile"))
                     ->text(),
                 QStringLiteral("Default Output File:"));
        // Unlike labOutputFile, this label is searched for anywhere under the form, not only
        // beside its edit.
        QCOMPARE(f.form->findChild<QLabel*>(QStringLiteral("labTempDir"))->text(),
                 QStringLiteral("Temp Folder:"));
        f.show();
        // The radio buttons sit in their group, top to bottom.
        const auto* group = f.control<QGroupBox>("gpbOverWrite");
        QCOMPARE(f.control<QRadioButton>("rdbAsk")->parentWidget(), group);
        QVERIFY(f.control<QRadioButton>("rdbAsk")->y() <
                f.control<QRadioButton>("rdbOverWrite")->y());
        QVERIFY(f.control<QRadioButton>("rdbOverWrite")->y() <
                f.control<QRadioButton>("rdbRename")->y());
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(f.form->minimumSize(), f.form->maximumSize()); // fixed size
        const QPoint offset =
            f.form->frameGeometry().center() - f.main.window.frameGeometry().center();
        // The centres may differ by at most 4 pixels, summed over x and y.
        QVERIFY2(offset.manhattanLength() <= 4, "centred on the main window");
    }

    void firstRunShowsDefaults() {
        Fixture f;
        f.show();
        // dir.path() ends in a slash, so the default temp folder is the application folder
        // followed by "temp/".
        QCOMPARE(f.shown(), QLatin1Char('|') + f.dir.path() + QStringLiteral("temp/|1|0|0|1|0|0"));
    }

    // Showing the dialog disables the main window and replaces the stored output file with the one
    // in the main window's box, both on screen and in inForce.
    void showingDisablesMainAndTakesItsOutputFile() {
        Fixture f(Edited);
        f.main.outputFile->setText(QStringLiteral("/from/main.mp4"));
        f.show();
        QVERIFY(!f.main.window.isEnabled());
        QCOMPARE(f.edit("edtOutputFile")->text(), QStringLiteral("/from/main.mp4"));
        QCOMPARE(f.inForce.outputFile, QStringLiteral("/from/main.mp4"));
        // Every other value comes from Edited: /scratch/, Auto Exit on, and Rename selected.
        QCOMPARE(f.shown(), QStringLiteral("/from/main.mp4|/scratch/|0|1|0|0|0|1"));
    }

    // No OK is pressed: typing and clicking change inForce straight away.
    void editsAreTheValuesInForce() {
        Fixture f;
        f.show();
        // setText left the cursor at the end, so the typed x is appended to the default temp
        // folder.
        QTest::keyClicks(f.edit("edtTempDir"), QStringLiteral("x"));
        f.click("chkTurnoff");
        f.click("rdbRename");
        QCOMPARE(f.inForce.tempDir, f.dir.path() + QStringLiteral("temp/x"));
        QVERIFY(f.inForce.turnOff);
        QCOMPARE(f.inForce.overwrite, OverwritePolicy::Rename);
    }

    // The file holds a comment, two keys the dialog does not use, and a [Default] section. OK must
    // keep all of them and add the eight keys at the end of [Main].
    void okWithoutChangesWritesAllEightKeys() {
        Fixture f("; mine\n[Main]\nVersion=1.5\nProfile=2\n\n[Default]\nAsk=1\n");
        f.main.outputFile->setText(QStringLiteral("/v/out.avi"));
        f.show();
        f.click("btnOK");
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.main.window.isEnabled());
        QVERIFY(f.prompter.messages.isEmpty());
        // The three overwrite choices are stored as three separate 0/1 keys. The Ask=1 in
        // [Default] does not show up in [Main].
        QCOMPARE(f.file(),
                 "; mine\n[Main]\nVersion=1.5\nProfile=2\nOutput File=/v/out.avi\nTemp Dir=" +
                     f.dir.path().toUtf8() +
                     "temp/\nAuto Open Dir=1\nAuto Exit=0\nAuto Turn Off=0\nAsk=1\n"
                     "Overwrite=0\nRename=0\n\n[Default]\nAsk=1\n");
    }

    void okGivesTheOutputFileToTheMainWindow() {
        Fixture f(Edited);
        f.show();
        f.edit("edtOutputFile")->setText(QStringLiteral("/new/name.avi"));
        // The edited output file stays in the dialog until OK is pressed.
        QCOMPARE(f.main.outputFile->text(), QString()); // only OK hands it over
        f.click("rdbOverWrite");
        f.click("btnOK");
        QCOMPARE(f.main.outputFile->text(), QStringLiteral("/new/name.avi"));
        QVERIFY(f.file().contains("Output File=/new/name.avi\n"));
        QVERIFY2(f.file().contains("Ask=0\nOverwrite=1\nRename=0\n"), f.file().constData());
        // The next start loads what was stored.
        f.create();
        f.show();
        QCOMPARE(f.shown(), QStringLiteral("/new/name.avi|/scratch/|0|1|0|0|1|0"));
    }

    void failedOkKeepsTheDialogOpen() {
        Fixture f(Edited);
        f.show();
        f.edit("edtOutputFile")->setText(QStringLiteral("/new/name.avi"));
        // The check is skipped where the read-only folder does not stop writes, because then the
        // save would succeed.
        const ReadOnlyFolder readOnly(f.dir.path());
        if (!readOnly.isEffective())
            QSKIP("this file system lets the test user write into a read-only folder");
        bool visibleDuringMessage = false;
        // Records visibility while the error is shown, which proves the dialog was not hidden
        // before the save failed.
        f.prompter.onMessage = [&](const FakePrompter::Message&) {
            visibleDuringMessage = f.form->isVisible();
        };
        f.click("btnOK");
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("Unable to write to ") + f.prefsPath()});
        QCOMPARE(f.prompter.messages[0].kind, FakePrompter::Kind::Error);
        QVERIFY(visibleDuringMessage);
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.main.window.isEnabled());
        // The output file still reaches the main window although the file could not be written.
        QCOMPARE(f.main.outputFile->text(), QStringLiteral("/new/name.avi"));
        QCOMPARE(f.file(), Edited);
        f.click("btnCancel");
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.main.window.isEnabled());
    }

    // Edited has no [Default] section, and the fake prompter has no scripted answer, so the
    // question is accepted.
    void loadDefaultWithoutDefaultSection() {
        Fixture f(Edited);
        f.show();
        f.click("btnDefault");
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].kind, FakePrompter::Kind::Question);
        QCOMPARE(f.prompter.messages[0].caption, QStringLiteral("Load Default"));
        QCOMPARE(f.prompter.messages[0].text,
                 QStringLiteral("Are you sure to load the default preferences?"));
        // Loading defaults clears the output file and all check boxes and selects Ask, but keeps
        // the temp folder. Nothing is written to the file.
        QCOMPARE(f.shown(), QStringLiteral("|/scratch/|0|0|0|1|0|0"));
        QCOMPARE(f.file(), Edited);
        QVERIFY(f.form->isVisible());
    }

    void loadDefaultDeclinedChangesNothing() {
        Fixture f(Edited);
        f.show();
        const QString before = f.shown();
        // The scripted "no" must leave both the controls and inForce as they were.
        f.prompter.answers = {false};
        f.click("btnDefault");
        QCOMPARE(f.shown(), before);
        QCOMPARE(f.inForce.overwrite, OverwritePolicy::Rename);
    }

    void cancelPutsBackWhatWasShown_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loadDefault");
        QTest::newRow("load default, then cancel") << Edited << true;
        // All three overwrite keys are 0, so the dialog opens with no radio button selected, and
        // Cancel must bring that state back.
        QTest::newRow("no radio selected comes back")
            << QByteArray("[Main]\nAsk=0\nOverwrite=0\nRename=0\n") << true;
        QTest::newRow("hand edits, then cancel") << Edited << false;
    }
    void cancelPutsBackWhatWasShown() {
        QFETCH(QByteArray, content);
        QFETCH(bool, loadDefault);
        Fixture f(content);
        f.main.outputFile->setText(QStringLiteral("/m.avi"));
        f.show();
        const QString opened = f.shown();
        // A copy, taken so that inForce can be compared with it after Cancel.
        const Preferences snapshot = f.inForce;
        if (loadDefault)
            f.click("btnDefault");
        f.edit("edtTempDir")->setText(QStringLiteral("/typed/"));
        f.edit("edtOutputFile")->setText(QStringLiteral("/typed.avi"));
        f.click("chkTurnoff");
        f.click("rdbOverWrite");
        // Proves the edits really changed something, so the checks after Cancel are not trivially
        // true.
        QVERIFY(f.shown() != opened);
        f.click("btnCancel");
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.main.window.isEnabled());
        QCOMPARE(f.shown(), opened);
        QCOMPARE(f.inForce.tempDir, snapshot.tempDir);
        QCOMPARE(f.inForce.overwrite, snapshot.overwrite);
        QCOMPARE(f.inForce.turnOff, snapshot.turnOff);
        // Cancel never hands the typed output file to the main window and never writes the file.
        QCOMPARE(f.main.outputFile->text(), QStringLiteral("/m.avi"));
        QCOMPARE(f.file(), content);
    }

    void escapeCancels() {
        Fixture f(Edited);
        f.show();
        const QString opened = f.shown();
        f.click("chkExit");
        // Escape must behave exactly like the Cancel button.
        QTest::keyClick(f.form.get(), Qt::Key_Escape);
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.main.window.isEnabled());
        QCOMPARE(f.shown(), opened);
    }

    // Closing with the window's close box neither saves nor rolls back. The edits stay in force
    // until the program ends, and the next showing starts from them.
    void closeBoxKeepsEditsUnsaved() {
        Fixture f(Edited);
        f.show();
        f.click("btnDefault");
        f.edit("edtTempDir")->setText(QStringLiteral("/typed/"));
        const QString edited = f.shown();
        QVERIFY(f.form->close());
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.main.window.isEnabled());
        QCOMPARE(f.file(), Edited);
        // In force for the rest of the run...
        QCOMPARE(f.inForce.tempDir, QStringLiteral("/typed/"));
        QCOMPARE(f.inForce.overwrite, OverwritePolicy::Ask);
        QVERIFY(!f.inForce.exitProgram);
        // ...and the next showing starts from them (the output file comes from the main window).
        f.show();
        // Both output files are empty here: Load Default cleared the dialog's, and the main
        // window's was never set.
        QCOMPARE(f.shown(), edited);
        f.click("btnCancel");
        // Cancel rolls back only to what this showing opened with, so the unsaved edits survive.
        QCOMPARE(f.shown(), edited);
        QCOMPARE(f.file(), Edited);
    }

    void outputFileBrowse_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << std::optional<QString>(QStringLiteral("/v/chosen.mp4"))
                                << "/v/chosen.mp4";
        // An empty optional plays a cancelled save dialog, which leaves the main window's file in
        // the edit.
        QTest::newRow("cancelled") << std::optional<QString>() << "/from/main.avi";
    }
    void outputFileBrowse() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, expected);
        Fixture f;
        f.main.outputFile->setText(QStringLiteral("/from/main.avi"));
        f.main.saveDialogAnswer = answer;
        f.show();
        f.click("SpeedButton1");
        QCOMPARE(f.main.saveDialogRuns, 1);
        // The save dialog is owned by the settings dialog, which stays enabled while the main
        // window is disabled.
        QCOMPARE(f.main.saveDialogOwner, f.form.get()); // not the disabled main window
        QCOMPARE(f.edit("edtOutputFile")->text(), expected);
        // Browsing fills only the dialog's edit. The main window gets the file on OK.
        QCOMPARE(f.main.outputFile->text(), QStringLiteral("/from/main.avi"));
    }

    void tempFolderBrowse_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("expected");
        // A chosen folder gains a trailing slash unless it already ends in one, as the root does.
        QTest::newRow("folder gets its slash")
            << std::optional<QString>(QStringLiteral("/data/tmp")) << "/data/tmp/";
        QTest::newRow("root keeps its single slash")
            << std::optional<QString>(QStringLiteral("/")) << "/";
        QTest::newRow("cancelled") << std::optional<QString>() << "/scratch/";
    }
    void tempFolderBrowse() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, expected);
        Fixture f(Edited);
        f.main.folders.answer = answer;
        f.show();
        f.click("SpeedButton2");
        QCOMPARE(f.main.folders.title, QStringLiteral("Select the output directory."));
        QCOMPARE(f.main.folders.owner, f.form.get());
        // The chooser is given an empty root and an empty starting path, although /scratch/ is
        // shown.
        QCOMPARE(f.main.folders.root, QString());
        QCOMPARE(f.main.folders.initialPath, QString());
        QCOMPARE(f.edit("edtTempDir")->text(), expected);
        // A browsed folder goes into force at once, like a typed one.
        QCOMPARE(f.inForce.tempDir, expected);
    }

    // A typed folder is stored exactly as typed; unlike a browsed one, it gets no trailing slash.
    void typedTempFolderIsStoredVerbatim() {
        Fixture f;
        f.show();
        f.edit("edtTempDir")->setText(QStringLiteral("/no/slash"));
        f.click("btnOK");
        QVERIFY(f.file().contains("Temp Dir=/no/slash\n"));
    }
};

QTEST_MAIN(TestSettingForm)
#include "test_settingForm.moc"
