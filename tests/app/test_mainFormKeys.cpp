// The main window's keyboard: the shortcuts of the tool bar's commands, which
// act only while their buttons can be clicked, and Tab reaching the tool bar.
#include "gui/base/corvaneResources.h"
#include "tests/app/mainFormFixture.h"
#include "tests/support/listedFiles.h"
#include "tests/support/testMedia.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// A shown, active main window with five entries, the middle one selected, the
// list holding the focus, and a record of every command the keys may run.
struct KeysFixture : MainFormFixture {
    QStringList entries;
    QSignalSpy started{form.get(), &TMainForm::startRequested};
    QSignalSpy helped{form.get(), &TMainForm::helpRequested};
    QSignalSpy closing{form.get(), &TMainForm::closing};

    explicit KeysFixture(const QStringList& five) : entries(five) {
        fileDialogs.openAnswers = {five};
        form->tbtnAddFileClick();
        fileDialogs.openCalls = 0;
        form->show();
        form->activateWindow();
        form->setSelectedRows({false, false, true, false, false});
        form->ltvTask()->setFocus();
    }

    // Whether the command has run, seen from what it does.
    bool ran(const QString& command) const {
        if (command == QLatin1String("add files"))
            return fileDialogs.openCalls > 0;
        if (command == QLatin1String("add folder"))
            return !folderChooser.titles.isEmpty();
        if (command == QLatin1String("move up") || command == QLatin1String("move down"))
            return ListedFiles(model) != entries;
        if (command == QLatin1String("remove"))
            return model.count() != entries.size();
        if (command == QLatin1String("start"))
            return started.count() > 0;
        if (command == QLatin1String("help"))
            return helped.count() > 0;
        if (command == QLatin1String("close"))
            return closing.count() > 0 || !form->isVisible();
        qFatal("unknown command");
    }

    // To the focused control, as a person's key goes; to the window when a
    // job has taken the focus away with the list.
    void press(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : form.get(), Qt::Key(key), modifiers);
    }
};

} // namespace

class TestMainFormKeys final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QStringList m_five;

private slots:
    void initTestCase() {
        const QString source = m_dir.filePath(QStringLiteral("source.avi"));
        ClipSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.audio = false;
        QString error;
        QVERIFY2(MakeClip(source, spec, &error), qPrintable(error));
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            m_five << m_dir.filePath(QLatin1String(name) + QStringLiteral(".avi"));
            QVERIFY(QFile::copy(source, m_five.last()));
        }
    }

    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button"); // greyed for the second row of each key
        const struct {
            const char* name;
            int key;
            Qt::KeyboardModifiers modifiers;
            const char* command;
            const char* button;
        } keys[] = {
            {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "add files", "tbtnAddFile"},
            {"Insert", Qt::Key_Insert, Qt::NoModifier, "add files", "tbtnAddFile"},
            {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "add folder",
             "tbtnAddDir"},
            {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, "move up", "tbtnUp"},
            {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, "move down", "tbtnDown"},
            {"Delete", Qt::Key_Delete, Qt::NoModifier, "remove", "tbtnRemove"},
            {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "start", "tbtnStart"},
            {"Ctrl+Enter", Qt::Key_Enter, Qt::ControlModifier, "start", "tbtnStart"},
            {"F1", Qt::Key_F1, Qt::NoModifier, "help", "tbtnHelp"},
            {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "close", ""},
        };
        for (const auto& k : keys) {
            QTest::addRow("%s", k.name)
                << k.key << int(k.modifiers) << QString::fromLatin1(k.command) << QString();
            QTest::addRow("%s, greyed", k.name)
                << k.key << int(k.modifiers) << QString::fromLatin1(k.command)
                << QString::fromLatin1(k.button);
        }
    }
    // Each key runs its command once; with its button greyed it does nothing,
    // not even through the list's own handling of the key. Ctrl+Q has no
    // button: it is greyed while a job runs.
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        QFETCH(QString, button);
        KeysFixture f(m_five);
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const bool greyedRow =
            !button.isEmpty() ||
            QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String(", greyed"));
        if (greyedRow) {
            if (button.isEmpty())
                f.form->setJobRunning(true);
            else
                f.form->findChild<QToolButton*>(button)->setEnabled(false);
        }
        f.press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.ran(command), !greyedRow);
        if (!greyedRow && command == QLatin1String("move up"))
            QCOMPARE(f.form->selectedRows(), QList<bool>({false, true, false, false, false}));
        if (!greyedRow && command == QLatin1String("remove"))
            QCOMPARE(ListedFiles(f.model),
                     QStringList({m_five[0], m_five[1], m_five[3], m_five[4]}));
        if (!greyedRow && command != QLatin1String("close"))
            QVERIFY(f.form->isVisible());
    }

    // While a job runs only Stop acts: the editing keys and Ctrl+Q do nothing.
    // Help stays at hand, as its button does.
    void duringAJob() {
        KeysFixture f(m_five);
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.form->setJobRunning(true);
        const QList<QPair<int, Qt::KeyboardModifiers>> keys{
            {Qt::Key_O, Qt::ControlModifier},
            {Qt::Key_Insert, Qt::NoModifier},
            {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_Up, Qt::ControlModifier},
            {Qt::Key_Down, Qt::ControlModifier},
            {Qt::Key_Delete, Qt::NoModifier},
            {Qt::Key_Return, Qt::ControlModifier},
            {Qt::Key_Q, Qt::ControlModifier}};
        for (const auto& [key, modifiers] : keys)
            f.press(key, modifiers);
        for (const char* command :
             {"add files", "add folder", "move up", "remove", "start", "close"})
            QVERIFY2(!f.ran(QLatin1String(command)), command);
        f.press(Qt::Key_F1, Qt::NoModifier);
        QVERIFY(f.ran(QStringLiteral("help")));
    }

    // Delete in the output box deletes a character there; it never takes
    // rows out of the list.
    void deleteInTheOutputBoxEditsTheText() {
        KeysFixture f(m_five);
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QLineEdit* box = f.form->edtOutputFile();
        box->setText(QStringLiteral("/v/joined.avi"));
        box->setFocus();
        box->setCursorPosition(0);
        f.press(Qt::Key_Delete, Qt::NoModifier);
        QCOMPARE(box->text(), QStringLiteral("v/joined.avi"));
        QCOMPARE(f.model.count(), 5);
    }

    // Tab walks the tool bar from left to right (greyed buttons passed over),
    // then the list and the profile and output row, and comes round again.
    void tabReachesTheToolBar() {
        KeysFixture f(m_five);
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTest::keyClick(f.form->ltvTask(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.form->tbtnHelp());

        f.form->tbtnAddFile()->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited.join(QLatin1Char(' ')),
                 QStringLiteral("tbtnAddFile tbtnAddDir tbtnUp tbtnDown tbtnRemove tbtnClear "
                                "tbtnStart tbtnSetting tbtnAbout tbtnHelp ltvTask cmbProfile "
                                "bbtnSetting edtOutputFile bbtnBrowser bbtnOpen tbtnAddFile"));

        // A focused tool button is clicked with the space bar.
        f.form->tbtnRemove()->setFocus();
        QTest::keyClick(f.form->tbtnRemove(), Qt::Key_Space);
        QCOMPARE(f.model.count(), 4);
    }

    // Under the program's style, the button that has the focus shows it.
    void focusedToolButtonIsMarked() {
        ApplyCorvaneStyle(*qApp);
        KeysFixture f(m_five);
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QToolButton* about = f.form->tbtnAbout();
        const QImage plain = about->grab().toImage();
        about->setFocus();
        QTRY_VERIFY(about->hasFocus());
        const QImage focused = about->grab().toImage();
        qApp->setStyleSheet(QString());
        QVERIFY(plain != focused);
    }

    // The keys are named in the tooltips; the hints themselves stay as they are.
    void tooltipsNameTheKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("add files") << "tbtnAddFile"
                                   << "Add Video Files (Ctrl+O, Insert)";
        QTest::newRow("add folder") << "tbtnAddDir"
                                    << "Add Directory (Ctrl+Shift+O)";
        QTest::newRow("up") << "tbtnUp"
                            << "Move Up (Ctrl+Up)";
        QTest::newRow("down") << "tbtnDown"
                              << "Move Down (Ctrl+Down)";
        QTest::newRow("remove") << "tbtnRemove"
                                << "Remove (Delete)";
        QTest::newRow("start") << "tbtnStart"
                               << "Start (Ctrl+Return)";
        QTest::newRow("help") << "tbtnHelp"
                              << "Help (F1)";
        QTest::newRow("clear has no shortcut of its own") << "tbtnClear"
                                                          << "Clear";
    }
    void tooltipsNameTheKeys() {
        QFETCH(QString, button);
        QFETCH(QString, tooltip);
        MainFormFixture f;
        auto* b = f.form->findChild<QToolButton*>(button);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), tooltip);
        QCOMPARE(tooltip.section(QStringLiteral(" ("), 0, 0), b->statusTip());
    }
};

QTEST_MAIN(TestMainFormKeys)
#include "test_mainFormKeys.moc"
