/*
 * Drives the main window TMainForm through MainFormFixture, whose fake file dialogs, folder
 * chooser, prompter and opener take queued answers and record what the window asked, so no real
 * dialog opens. initTestCase writes one small video clip; clip() copies it under relative paths in
 * the shared temporary folder m_dir, and textFile() writes files that only look like videos by
 * name. The tests cover the start state, adding by dialog, command line and drops, reordering,
 * keys, the popup, column rescaling, the output-file buttons and the signals for commands carried
 * out elsewhere. Folder adds run on the task editor in the background, so those tests wait with
 * QTRY_VERIFY until it is no longer busy before reading the model.
 */
#include "core/engine/jobRequest.h"
#include "core/tasks/taskEditor.h"
#include "gui/base/corvaneResources.h"
#include "tests/app/mainFormFixture.h"
#include "tests/support/listedFiles.h"
#include "tests/support/testMedia.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

// Returns whether the list buttons are on, after checking that Down, Remove, Clear and Start agree
// with Up; if they disagree, qFatal stops the whole run, so callers compare one value with whether
// the list should have rows.
bool listButtonsEnabled(const TMainForm& form) {
    const bool up = form.tbtnUp()->isEnabled();
    for (QToolButton* b : {form.tbtnDown(), form.tbtnRemove(), form.tbtnClear(), form.tbtnStart()})
        if (b->isEnabled() != up)
            qFatal("the five list buttons disagree");
    return up;
}

// Sends a drag-enter and then a drop to the form itself, at a point inside the list, with the
// paths as file URLs, the way a real drag over the window arrives.
void drop(TMainForm& form, const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    // The events go to the form, so the point (20, 40) in list coordinates is mapped into the
    // form's coordinates.
    const QPoint at = form.ltvTask()->mapTo(&form, QPoint(20, 40));
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // In a real drag a refused enter means no drop follows, so the enter must be accepted before
    // the drop is sent.
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &dropEvent);
    // The events only point at mime, so it is freed after both have been sent.
    delete mime;
}

QList<int> columnWidths(const TMainForm& form) {
    QList<int> widths;
    for (int c = 0; c < 4; ++c)
        widths << form.ltvTask()->columnWidth(c);
    return widths;
}

} // namespace

class TestMainForm final : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so files made by one test or data row are still there for
    // the next ones.
    QTemporaryDir m_dir;
    QString m_clip;

    // Copies the generated clip to a path under m_dir, making the folders first; an existing file
    // is kept, so repeated rows reuse it, and the absolute path is returned either way.
    QString clip(const QString& relative) const {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path))
            QFile::copy(m_clip, path);
        return path;
    }
    // Writes a few bytes of plain text, so a name such as bad.avi gives a file that cannot be read
    // as a video; WriteOnly truncates the file, so each call leaves the same content.
    QString textFile(const QString& relative) const {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("text\n");
        return path;
    }
    // Fills the list with five entries a..e through the add files command.
    QStringList fillFive(MainFormFixture& f) const {
        // The five paths go in as one answer to the add-files dialog, so they are listed in the
        // order a..e, and callers index them as p[0]..p[4].
        QStringList paths;
        for (const char* n : {"a", "b", "c", "d", "e"})
            paths << clip(QStringLiteral("five/%1.avi").arg(QLatin1String(n)));
        f.fileDialogs.openAnswers = {paths};
        f.form->tbtnAddFileClick();
        return paths;
    }

private slots:
    void initTestCase() {
        // The one source clip every copy comes from; a 160x120 clip without audio keeps it small.
        m_clip = m_dir.filePath(QStringLiteral("source.avi"));
        ClipSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.audio = false;
        QString error;
        QVERIFY2(MakeClip(m_clip, spec, &error), qPrintable(error));
    }

    // One row per tool button: its object name, the hint that must be its status tip and
    // accessible name and must start its tooltip, and its enabled state on an empty list, where
    // the list buttons and Stop are off.
    void toolButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("add files") << "tbtnAddFile"
                                   << "Add Video Files" << true;
        QTest::newRow("add folder") << "tbtnAddDir"
                                    << "Add Directory" << true;
        QTest::newRow("up") << "tbtnUp"
                            << "Move Up" << false;
        QTest::newRow("down") << "tbtnDown"
                              << "Move Down" << false;
        QTest::newRow("remove") << "tbtnRemove"
                                << "Remove" << false;
        QTest::newRow("clear") << "tbtnClear"
                               << "Clear" << false;
        QTest::newRow("start") << "tbtnStart"
                               << "Start" << false;
        QTest::newRow("stop") << "tbtnStop"
                              << "Stop" << false;
        QTest::newRow("settings") << "tbtnSetting"
                                  << "General Settings" << true;
        QTest::newRow("about") << "tbtnAbout"
                               << "About" << true;
        QTest::newRow("help") << "tbtnHelp"
                              << "Help" << true;
    }
    void toolButtons() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        MainFormFixture f;
        auto* button = f.form->findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->statusTip(), hint);
        QCOMPARE(button->accessibleName(), hint);
        QVERIFY(button->toolTip().startsWith(hint));
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->iconSize(), QSize(48, 48));
        // A 48-pixel icon on a 56x54 button.
        QCOMPARE(button->size(), QSize(56, 54));
        // A greyed picture of its own for the disabled state.
        const QImage normal = button->icon().pixmap(48, QIcon::Normal).toImage();
        const QImage greyed = button->icon().pixmap(48, QIcon::Disabled).toImage();
        QVERIFY(!normal.isNull());
        // The disabled pixmap must differ from the normal one, so the button visibly greys when it
        // is turned off.
        QVERIFY(normal != greyed);
    }

    void toolBarOrderWithSeparators() {
        MainFormFixture f;
        auto* bar = f.form->findChild<QToolBar*>();
        QVERIFY(bar);
        QStringList order;
        // Separators are written as "|" and other actions as the object name of their button, so
        // the whole bar compares as a single string.
        for (QAction* action : bar->actions())
            order << (action->isSeparator() ? QStringLiteral("|")
                                            : bar->widgetForAction(action)->objectName());
        QCOMPARE(order.join(QLatin1Char(' ')),
                 QStringLiteral("tbtnAddFile tbtnAddDir | tbtnUp tbtnDown tbtnRemove tbtnClear | "
                                "tbtnStart tbtnStop | tbtnSetting | tbtnAbout tbtnHelp"));
    }

    void startState() {
        MainFormFixture f;
        TMainForm& form = *f.form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvane V1.5"));
        QCOMPARE(form.size(), QSize(798, 542));
        for (const char* name :
             {"ltvTask",        "ppmTask",         "panltvTask",        "labProgramName",
              "labCompany",     "panBottomCenter", "cmbProfile",        "bbtnSetting",
              "edtOutputFile",  "bbtnBrowser",     "bbtnOpen",          "Image1",
              "panBottomLeft",  "labProcessTitle", "labConvertingFile", "pgbCurrent",
              "labCurProgress", "pgbTotal",        "labTotalProgress",  "labElapsed",
              "labRemaining"})
            QVERIFY2(form.findChild<QObject*>(QLatin1String(name)), name);
        // Before anything is chosen, the output field holds the fixture's application folder.
        QCOMPARE(form.edtOutputFile()->text(), f.appDir.path());
        QCOMPARE(form.cmbProfile()->count(), 0);
        QVERIFY(!form.cmbProfile()->isEditable());
        QCOMPARE(form.bbtnSetting()->text(), QStringLiteral("&Setting"));
        QCOMPARE(form.bbtnBrowser()->text(), QStringLiteral("&Browser"));
        QCOMPARE(form.bbtnOpen()->text(), QStringLiteral("&Open"));
        QCOMPARE(form.panBottomCenter()->width(), 607);
        QCOMPARE(form.panBottomLeft()->width(), 607);
        QCOMPARE(form.panltvTask()->size(), QSize(768, 354));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("labProgramName"))->text(),
                 QStringLiteral("Corvane"));
        QCOMPARE(form.labConvertingFile()->text(), QStringLiteral("No File"));
        QCOMPARE(form.labElapsed()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(form.labTotalProgress()->text(), QStringLiteral("0%"));
        QCOMPARE(columnWidths(form), QList<int>({350, 90, 80, 150}));
        QCOMPARE(form.lastListWidth(), 562);

        // The spy is made before the first show; a hide and a second show must not send firstShown
        // again.
        QSignalSpy shown(&form, &TMainForm::firstShown);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.panltvTask()->isVisible());
        QVERIFY(form.panBottomCenter()->isVisible());
        // On an empty, just-shown window the list panel and the centre bottom panel are visible
        // and the left bottom panel is not.
        QVERIFY(!form.panBottomLeft()->isVisible());
        QCOMPARE(shown.count(), 1);
        form.hide();
        form.show();
        QCOMPARE(shown.count(), 1);

        QTreeView* list = form.ltvTask();
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!list->isSortingEnabled());
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << f.model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(titles, QStringList({"Input File", "Length", "Size", "Status"}));
        QStringList items;
        for (QAction* a : form.ppmTask()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"Open", "-", "Add Files...", "Add Directorys...", "-",
                                     "Remove", "Clear"}));
    }

    // The built-in style sheet gives the list header its grey.
    void headerIsGrey() {
        // Sets the style sheet for the whole application, so it is cleared again at the end to
        // keep it from reaching later tests.
        ApplyCorvaneStyle(*qApp);
        MainFormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QHeaderView* header = f.form->ltvTask()->header();
        const QImage image = header->grab().toImage();
        // Samples a pixel 2 px below the top edge, halfway across the first header section.
        QCOMPARE(QColor(image.pixel(header->sectionSize(0) / 2, 2)), QColor(243, 243, 243));
        qApp->setStyleSheet(QString());
    }

    // The argument paths are relative to m_dir; rows is the number of rows the model must hold
    // once any folder walk has ended.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("rows");
        QTest::newRow("no arguments") << QStringList() << 0;
        QTest::newRow("two files") << QStringList{"cmd/a.avi", "cmd/B.MPG"} << 2;
        QTest::newRow("folder and an output type") << QStringList{"cmd", "cmd/c.flv"} << 2;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, rows);
        clip(QStringLiteral("cmd/a.avi"));
        clip(QStringLiteral("cmd/B.MPG"));
        clip(QStringLiteral("cmd/c.flv"));
        MainFormFixture f;
        QStringList full;
        for (const QString& a : arguments)
            full << m_dir.filePath(a);
        // Runs before the window is shown, as at start-up; a folder argument is walked in the
        // background, hence the wait.
        f.form->runCommandLine(full);
        QTRY_VERIFY(!f.form->taskEditor()->busy());
        QCOMPARE(f.model.count(), rows);
        QCOMPARE(listButtonsEnabled(*f.form), rows > 0);
        QVERIFY(!f.form->tbtnStop()->isEnabled());
        f.form->show();
        // The panel over the list only shows when the command line added nothing.
        QCOMPARE(f.form->panltvTask()->isVisible(), rows == 0);
    }

    void duplicateOnCommandLineIsAskedBeforeShowing() {
        const QString a = clip(QStringLiteral("dupcmd/a.avi"));
        MainFormFixture f;
        // Starts true, so it only turns false if the prompter was called while the window was
        // hidden.
        bool visibleWhenAsked = true;
        f.prompter.onMessage = [&](const FakePrompter::Message&) {
            visibleWhenAsked = f.form->isVisible();
        };
        // Answering no keeps the second copy out of the list.
        f.prompter.answers = {false};
        f.form->runCommandLine({a, a});
        QCOMPARE(f.prompter.captions(), QStringList({"Already Listed"}));
        QVERIFY(!visibleWhenAsked);
        QCOMPARE(f.model.count(), 1);
    }

    void addFilesAndFolderThroughTheirDialogs() {
        MainFormFixture f;
        const QString a = clip(QStringLiteral("dialogs/a.avi"));
        const QString b = clip(QStringLiteral("dialogs/b.avi"));
        clip(QStringLiteral("dialogs/sub/c.avi"));
        clip(QStringLiteral("dialogs/sub/d.mp4"));
        f.fileDialogs.openAnswers = {QStringList{b, a}};
        QTest::mouseClick(f.form->tbtnAddFile(), Qt::LeftButton);
        QCOMPARE(ListedFiles(f.model), QStringList({b, a})); // the dialog's order, not the names'

        // The dialog must be owned by the window.
        QCOMPARE(f.fileDialogs.lastOwner.data(), f.form.get());
        QVERIFY(listButtonsEnabled(*f.form));

        // dialogs/sub holds c.avi and d.mp4, so the two files already listed plus these two make
        // four rows.
        f.folderChooser.answers = {m_dir.filePath(QStringLiteral("dialogs/sub"))};
        QTest::mouseClick(f.form->tbtnAddDir(), Qt::LeftButton);
        QCOMPARE(f.folderChooser.titles, QStringList({"Add a directory to the Task List"}));
        QCOMPARE(f.folderChooser.lastOwner.data(), f.form.get());
        QVERIFY(!f.form->tbtnStart()->isEnabled()); // no job on a list that is still filling
        QTRY_VERIFY(!f.form->taskEditor()->busy());
        QCOMPARE(f.model.count(), 4);
        QVERIFY(listButtonsEnabled(*f.form));

        // Cancelled dialogs change nothing.
        f.form->tbtnAddFileClick();
        f.form->tbtnAddDirClick();
        QCOMPARE(f.model.count(), 4);
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void unreadableFileFromTheDialog() {
        MainFormFixture f;
        const QString good = clip(QStringLiteral("unread/good.avi"));
        // A text file named .avi: the good file must still go in, with a single error box that
        // names the bad one.
        const QString bad = textFile(QStringLiteral("unread/bad.avi"));
        f.fileDialogs.openAnswers = {QStringList{good, bad}};
        f.form->tbtnAddFileClick();
        QCOMPARE(ListedFiles(f.model), QStringList({good}));
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].kind, FakePrompter::Kind::Error);
        QVERIFY(f.prompter.messages[0].text.contains(bad));
        QVERIFY(listButtonsEnabled(*f.form));
    }

    // Paths are relative to m_dir; added is the full list expected afterwards. In the first row
    // folder/deeper/x.avi is not expected, so a dropped folder adds only the files directly in it,
    // and the text file goes into the box.
    void drops_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("skipped"); // named in one box after the adding
        QTest::newRow("folder and file, in drop order")
            << QStringList{"drops/z.avi", "drops/folder", "drops/notes.txt"}
            << QStringList{"drops/z.avi", "drops/folder/A.avi", "drops/folder/b.avi"}
            << "drops/notes.txt";
        QTest::newRow("a text file only")
            << QStringList{"drops/notes.txt"} << QStringList() << "drops/notes.txt";
        QTest::newRow("videos only: no box")
            << QStringList{"drops/folder/b.avi", "drops/z.avi"}
            << QStringList{"drops/folder/b.avi", "drops/z.avi"} << "";
    }
    void drops() {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, added);
        QFETCH(QString, skipped);
        clip(QStringLiteral("drops/z.avi"));
        clip(QStringLiteral("drops/folder/b.avi"));
        clip(QStringLiteral("drops/folder/A.avi"));
        clip(QStringLiteral("drops/folder/deeper/x.avi"));
        textFile(QStringLiteral("drops/notes.txt"));
        MainFormFixture f;
        f.form->show();
        QStringList paths;
        for (const QString& d : dropped)
            paths << m_dir.filePath(d);
        drop(*f.form, paths);
        // The panel over the list hides as soon as the drop is taken, before the walk has ended.
        QVERIFY(!f.form->panltvTask()->isVisible());
        QTRY_VERIFY(!f.form->taskEditor()->busy());
        QStringList expected;
        for (const QString& a : added)
            expected << m_dir.filePath(a);
        QCOMPARE(ListedFiles(f.model), expected);
        QCOMPARE(listButtonsEnabled(*f.form), !expected.isEmpty());
        if (skipped.isEmpty()) {
            QVERIFY(f.prompter.messages.isEmpty());
            return;
        }
        // Skipped items are collected into one box after the adding, each path followed by its
        // reason.
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Corvane")});
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("These were not added to the Task List:\n\n") +
                             m_dir.filePath(skipped) +
                             QStringLiteral(": not a video type that Corvane joins")});
    }

    void longDroppedPathIsTakenWhole() {
        QString deep = QStringLiteral("long");
        // Starting from "long" (4 characters) and adding 26 characters per turn, twelve turns give
        // 316 characters before the file name.
        while (deep.size() < 300)
            deep += QStringLiteral("/a-rather-long-folder-name");
        const QString path = clip(deep + QStringLiteral("/clip.avi"));
        QVERIFY(path.size() > 300);
        MainFormFixture f;
        // There is no wait on the task editor: the list must already hold a dropped file once
        // drop() returns.
        drop(*f.form, {path});
        QCOMPARE(ListedFiles(f.model), QStringList({path}));
    }

    void dropOnALockedListOnlyHidesTheBanner() {
        MainFormFixture f;
        f.form->show();
        // With the list disabled, the drop must still hide the panel over the list but add no row.
        f.form->ltvTask()->setEnabled(false); // as while a job runs
        drop(*f.form, {clip(QStringLiteral("locked/a.avi"))});
        QVERIFY(!f.form->panltvTask()->isVisible());
        QCOMPARE(f.model.count(), 0);
    }

    void moveUpAndDownKeepTheSelection() {
        MainFormFixture f;
        const QStringList p = fillFive(f);
        // Selects c and d; Up gives a c d b e with rows 1 and 2 selected, and the two Down clicks
        // then give a b c d e and a b e c d, with the block ending on rows 3 and 4.
        f.form->setSelectedRows({false, false, true, true, false});
        QTest::mouseClick(f.form->tbtnUp(), Qt::LeftButton);
        QCOMPARE(ListedFiles(f.model), QStringList({p[0], p[2], p[3], p[1], p[4]}));
        QCOMPARE(f.form->selectedRows(), QList<bool>({false, true, true, false, false}));
        QTest::mouseClick(f.form->tbtnDown(), Qt::LeftButton);
        QTest::mouseClick(f.form->tbtnDown(), Qt::LeftButton);
        QCOMPARE(ListedFiles(f.model), QStringList({p[0], p[1], p[4], p[2], p[3]}));
        QCOMPARE(f.form->selectedRows(), QList<bool>({false, false, false, true, true}));
        // The block now touches the bottom: it stays.
        f.form->tbtnDownClick();
        QCOMPARE(ListedFiles(f.model), QStringList({p[0], p[1], p[4], p[2], p[3]}));
    }

    // Dragging a selected block within the list moves it as a whole, through
    // the list's own model; the selection goes with it and the job takes the
    // new order.
    void dragReorderMovesTheSelectedBlock() {
        MainFormFixture f;
        const QStringList p = fillFive(f);
        QTreeView* list = f.form->ltvTask();
        QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
        QVERIFY(list->dragEnabled());
        QCOMPARE(list->defaultDropAction(), Qt::MoveAction);
        // Selects b and c. Dropping at row -1 under the root index puts the block at the end,
        // giving a d e b c, and the selection follows it to rows 3 and 4.
        f.form->setSelectedRows({false, true, true, false, false});
        QAbstractItemModel* model = list->model();
        // The unique_ptr deletes the mime data when the test ends.
        std::unique_ptr<QMimeData> dragged(
            model->mimeData(list->selectionModel()->selectedIndexes()));
        QVERIFY(dragged);
        QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, QModelIndex()));
        QCOMPARE(ListedFiles(f.model), QStringList({p[0], p[3], p[4], p[1], p[2]}));
        QCOMPARE(f.form->selectedRows(), QList<bool>({false, false, false, true, true}));
        QStringList jobOrder;
        // The entries the job would use must be in the list's new order.
        for (const JobEntry& entry : JobRequest::EntriesOf(f.model))
            jobOrder << entry.inputFile;
        QCOMPARE(jobOrder, ListedFiles(f.model));
        // Move Up after the drag works on the moved block.
        f.form->tbtnUpClick();
        // Up moves the block b c from rows 3 and 4 to rows 2 and 3, giving a d b c e.
        QCOMPARE(ListedFiles(f.model), QStringList({p[0], p[3], p[1], p[2], p[4]}));
    }

    // Files dragged from outside onto the list pass through it to the window's
    // drop and are added; the list takes only its own rows.
    void filesDroppedOnTheListAreAdded() {
        MainFormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        const QString a = clip(QStringLiteral("ontolist/a.avi"));
        // Lives on the stack for the whole test, so it outlives both events that point at it.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a)});
        QWidget* viewport = f.form->ltvTask()->viewport();
        const QPoint at(20, 20);
        // The events go to the list's viewport, where a real drag over the list lands, not to the
        // form.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropEvent);
        QTRY_VERIFY(!f.form->taskEditor()->busy());
        QCOMPARE(ListedFiles(f.model), QStringList({a}));
    }

    // Rows 0 and 4 of five are selected, so Delete leaves 3, Backspace leaves none, and any other
    // key leaves all 5.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("Delete removes the selected rows") << int(Qt::Key_Delete) << 3;
        QTest::newRow("Backspace clears the list") << int(Qt::Key_Backspace) << 0;
        QTest::newRow("other keys keep the list") << int(Qt::Key_A) << 5;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, rowsLeft);
        MainFormFixture f;
        fillFive(f);
        f.form->setSelectedRows({true, false, false, false, true});
        QTest::keyClick(f.form->ltvTask(), Qt::Key(key));
        QCOMPARE(f.model.count(), rowsLeft);
        QCOMPARE(listButtonsEnabled(*f.form), rowsLeft > 0);
        // Neither key asks before removing rows.
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void removeEveryRowDisablesTheButtons() {
        MainFormFixture f;
        fillFive(f);
        f.form->ltvTask()->selectAll();
        f.form->tbtnRemoveClick();
        QCOMPARE(f.model.count(), 0);
        QVERIFY(!listButtonsEnabled(*f.form));
        // With no rows left, the panel over the list is not shown again.
        QVERIFY(!f.form->panltvTask()->isVisible()); // the banner does not come back
    }

    // Open and Remove need a selected row, Clear only needs rows, and both Add entries are always
    // on.
    void popupEnabling_data() {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("openRemove");
        QTest::addColumn<bool>("clear");
        QTest::newRow("empty list") << false << false << false << false;
        QTest::newRow("rows, none selected") << true << false << false << true;
        QTest::newRow("a row selected") << true << true << true << true;
    }
    void popupEnabling() {
        QFETCH(bool, fill);
        QFETCH(bool, select);
        QFETCH(bool, openRemove);
        QFETCH(bool, clear);
        MainFormFixture f;
        if (fill)
            fillFive(f);
        if (select)
            f.form->setSelectedRows({false, true});
        // Calls the popup handler directly, which sets the menu entries' enabled states without
        // opening the menu.
        f.form->ppmTaskPopup();
        QCOMPARE(f.form->mniOpen()->isEnabled(), openRemove);
        QCOMPARE(f.form->mniRemove()->isEnabled(), openRemove);
        QCOMPARE(f.form->mniClear()->isEnabled(), clear);
        QVERIFY(f.form->mniAddFiles()->isEnabled());
        QVERIFY(f.form->mniAddDir()->isEnabled());
    }

    void openEntryOpensTheUpperSelected() {
        MainFormFixture f;
        const QStringList p = fillFive(f);
        // With no row selected, a double click opens nothing.
        f.form->ltvTaskDblClick();
        QVERIFY(f.opener.paths.isEmpty());
        // Rows 2 and 3 are selected; Open takes only the upper one, p[2].
        f.form->setSelectedRows({false, false, true, true});
        f.form->mniOpen()->trigger();
        QCOMPARE(f.opener.paths, QStringList({p[2]}));
    }

    // growth is the change expected in each of the four rule widths when the list grows by delta;
    // for 100 wider, 49 + 17 + 15 + 19 adds up to exactly 100.
    void columnRescaling_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<QList<int>>("growth");
        QTest::newRow("100 wider") << 100 << QList<int>{49, 17, 15, 19};
        QTest::newRow("50 narrower, halves to even") << -50 << QList<int>{-24, -8, -8, -10};
        QTest::newRow("10 wider") << 10 << QList<int>{5, 2, 2, 2};
    }
    void columnRescaling() {
        QFETCH(int, delta);
        QFETCH(QList<int>, growth);
        MainFormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // The designed widths belong to the list as first laid out.
        QCOMPARE(f.form->columnRuleWidths(), QList<int>({350, 90, 80, 150}));
        QCOMPARE(columnWidths(*f.form).mid(0, 3), QList<int>({350, 90, 80}));
        QCOMPARE(f.form->lastListWidth(), f.form->ltvTask()->width());
        // Start wide enough that the window can also become narrower.
        f.form->resize(1000, f.form->height());
        QTRY_COMPARE(f.form->lastListWidth(), f.form->ltvTask()->width());
        const int listWidth = f.form->ltvTask()->width();
        const QList<int> before = f.form->columnRuleWidths();
        f.form->resize(f.form->width() + delta, f.form->height());
        // Waits until the list itself has taken the new width before reading the rule widths.
        QTRY_COMPARE(f.form->ltvTask()->width(), listWidth + delta);
        const QList<int> after = f.form->columnRuleWidths();
        for (int c = 0; c < 4; ++c)
            QCOMPARE(after[c] - before[c], growth[c]);
        QCOMPARE(f.form->lastListWidth(), listWidth + delta);
        // The first three columns show the rule's widths; the last one reaches
        // the list's right edge.
        const QList<int> shown = columnWidths(*f.form);
        QCOMPARE(shown.mid(0, 3), after.mid(0, 3));
        // The four shown widths together fill the viewport exactly, so no gap is left on the
        // right.
        QCOMPARE(shown[0] + shown[1] + shown[2] + shown[3], f.form->ltvTask()->viewport()->width());
        QVERIFY(shown[3] >= after[3]);
    }

    // A column the user drags keeps its new width; the last still fills the list.
    void draggedColumnKeepsItsWidth() {
        MainFormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // Dragging column 0 to 300 changes only that column's rule width; the other three keep
        // their designed widths.
        f.form->ltvTask()->header()->resizeSection(0, 300);
        QCOMPARE(f.form->columnRuleWidths(), QList<int>({300, 90, 80, 150}));
        const QList<int> shown = columnWidths(*f.form);
        QCOMPARE(shown[0], 300);
        QCOMPARE(shown[0] + shown[1] + shown[2] + shown[3], f.form->ltvTask()->viewport()->width());
    }

    void browserSetsTheOutputFile() {
        MainFormFixture f;
        // The second answer is an empty path, which stands for a cancelled save dialog and must
        // leave the field as it was.
        f.fileDialogs.saveAnswers = {QStringLiteral("/videos/joined.avi"), QString()};
        QTest::mouseClick(f.form->bbtnBrowser(), Qt::LeftButton);
        QCOMPARE(f.form->edtOutputFile()->text(), QStringLiteral("/videos/joined.avi"));
        QTest::mouseClick(f.form->bbtnBrowser(), Qt::LeftButton); // cancelled
        QCOMPARE(f.form->edtOutputFile()->text(), QStringLiteral("/videos/joined.avi"));
        QCOMPARE(f.fileDialogs.saveCalls, 2);
    }

    // opened is relative to m_dir: an existing file opens the file itself, a new file opens its
    // folder, and a missing folder or an empty field opens nothing.
    void openOutput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // relative to the test folder; "-" for nothing
        QTest::newRow("existing file") << "out/joined.avi"
                                       << "out/joined.avi";
        QTest::newRow("new file in an existing folder") << "out/new.avi"
                                                        << "out";
        QTest::newRow("folder missing") << "nowhere/new.avi"
                                        << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void openOutput() {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        clip(QStringLiteral("out/joined.avi"));
        MainFormFixture f;
        // An empty row keeps the field truly empty, rather than putting the test folder's path in
        // it.
        f.form->edtOutputFile()->setText(text.isEmpty() ? QString() : m_dir.filePath(text));
        QTest::mouseClick(f.form->bbtnOpen(), Qt::LeftButton);
        QCOMPARE(f.opener.paths, opened == QLatin1String("-")
                                     ? QStringList()
                                     : QStringList{m_dir.filePath(opened)});
    }

    // Commands that other parts of the program carry out leave the window as signals.
    void commandsOfOtherParts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("signal");
        QTest::newRow("start") << "tbtnStart"
                               << "startRequested";
        QTest::newRow("stop") << "tbtnStop"
                              << "stopRequested";
        QTest::newRow("general settings") << "tbtnSetting"
                                          << "generalSettingsRequested";
        QTest::newRow("about") << "tbtnAbout"
                               << "aboutRequested";
        QTest::newRow("help") << "tbtnHelp"
                              << "helpRequested";
        QTest::newRow("output settings") << "bbtnSetting"
                                         << "outputSettingsRequested";
        QTest::newRow("logo") << "Image1"
                              << "makerPageRequested";
        QTest::newRow("banner link") << "labCompany"
                                     << "makerPageRequested";
    }
    void commandsOfOtherParts() {
        QFETCH(QString, control);
        QFETCH(QString, signal);
        using Signal = void (TMainForm::*)();
        // Maps each signal's name to its member pointer, so a data row can name the signal that
        // QSignalSpy should watch.
        const QHash<QString, Signal> signals_{
            {QStringLiteral("startRequested"), &TMainForm::startRequested},
            {QStringLiteral("stopRequested"), &TMainForm::stopRequested},
            {QStringLiteral("generalSettingsRequested"), &TMainForm::generalSettingsRequested},
            {QStringLiteral("aboutRequested"), &TMainForm::aboutRequested},
            {QStringLiteral("helpRequested"), &TMainForm::helpRequested},
            {QStringLiteral("outputSettingsRequested"), &TMainForm::outputSettingsRequested},
            {QStringLiteral("makerPageRequested"), &TMainForm::makerPageRequested}};
        MainFormFixture f;
        f.form->show();
        auto* widget = f.form->findChild<QWidget*>(control);
        QVERIFY(widget);
        // Start and Stop are off on an empty list and a disabled widget takes no click, so every
        // control is turned on first; the logo and the banner link must react to a click as well.
        widget->setEnabled(true);
        QSignalSpy spy(f.form.get(), signals_.value(signal));
        QTest::mouseClick(widget, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void profileChoiceAndClosing() {
        MainFormFixture f;
        // Adding items selects the first one before the spy exists, so only the Down key's move to
        // index 1 is counted.
        f.form->cmbProfile()->addItems({QStringLiteral("AVI"), QStringLiteral("MP4")});
        f.form->show();
        QSignalSpy changed(f.form.get(), &TMainForm::profileChanged);
        QSignalSpy closing(f.form.get(), &TMainForm::closing);
        f.form->cmbProfile()->setFocus();
        QTest::keyClick(f.form->cmbProfile(), Qt::Key_Down);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
        // Closing the window must send closing exactly once.
        f.form->close();
        QCOMPARE(closing.count(), 1);
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TestMainForm)
#include "test_mainForm.moc"
