/*
 * Tests TaskEditor, which adds video files to a TaskListModel and asks or reports through a
 * prompter, here a FakePrompter that records every message and takes answers from a preset list.
 * Files arrive one by one, as a dialog list, as a drop, as a folder or from the command line;
 * folder walks and files waiting behind a held question are worked off on later event-loop turns,
 * so those tests wait with QTRY_VERIFY until busy() is false. Each test builds its own model,
 * prompter and editor, and copies one small clip made once in initTestCase, so every readable file
 * gives the same size and length. Skipped entries are checked against exact box texts built from
 * the constants below.
 */
#include "core/base/programInfo.h"
#include "core/tasks/taskEditor.h"
#include "core/tasks/taskListModel.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/listedFiles.h"
#include "tests/support/testMedia.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// The exact question asked when a path already in the list is added again.
const QString DuplicateText = QStringLiteral(
    "This file has been added to the Task List already. Are you sure to add it again?");
// Heading of the information box for skipped entries; each following line is a path followed by
// one of the two reasons below.
const QString SkippedHeading = QStringLiteral("These were not added to the Task List:\n\n");
const QString NotAVideo = QStringLiteral(": not a video type that Corvane joins");
const QString NoSuchFile = QStringLiteral(": no such file");

// Turns a pattern such as "..xx." into one flag per row, true only where the character is 'x'.
QList<bool> flags(const QString& pattern) {
    QList<bool> result;
    for (QChar c : pattern)
        result << (c == QLatin1Char('x'));
    return result;
}

// The reverse of flags: 'x' for true and '.' for false, so a returned selection can be compared as
// text.
QString pattern(const QList<bool>& flags) {
    QString text;
    for (bool f : flags)
        text += f ? QLatin1Char('x') : QLatin1Char('.');
    return text;
}

} // namespace

namespace {

// Adds one file and returns whether a row was added; the fake answers at once.
bool addNow(TaskEditor& editor, const QString& path) {
    // Stays empty if the callback is never called, and value_or turns that into false, so an
    // answer that comes later counts as not added.
    std::optional<bool> added;
    // The lambda captures added by reference, so it is only usable while this function runs.
    editor.AddTaskFile(path, [&](bool result) { added = result; });
    return added.value_or(false);
}

} // namespace

class TestTaskEditor final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_clip; // one real, tiny clip; copies of it stand for other files

    // Copies the source clip under the temporary folder, making any missing folders first; an
    // existing file is removed because QFile::copy does not overwrite. Returns an empty string if
    // the copy fails.
    QString copyOfClip(const QString& relative) const {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        return QFile::copy(m_clip, path) ? path : QString();
    }
    // Makes a file whose content is plain text, under whatever name is asked, so a video extension
    // alone does not make it readable; the path is returned even if opening failed.
    QString textFile(const QString& relative) const {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a video\n");
        return path;
    }

private slots:
    // Runs once before all other slots; every copyOfClip call depends on this clip.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("source.avi"));
        ClipSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.audio = false;
        QString error;
        // Without this clip every later copy would fail, so a failure here stops the whole run
        // with the reason.
        QVERIFY2(MakeClip(m_clip, spec, &error), qPrintable(error));
    }

    void isListedType_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("listed");
        // The extension is matched against InputTypes ignoring case: avi, AVI and MPEG all pass.
        QTest::newRow("lower case") << "/v/a.avi" << true;
        QTest::newRow("upper case") << "/v/A.AVI" << true;
        QTest::newRow("mpeg") << "/v/a.MPEG" << true;
        // flv is refused even though it is a real video type.
        QTest::newRow("output type only") << "/v/a.flv" << false;
        // Only the text after the last dot counts: a.avi.txt is a txt file.
        QTest::newRow("last dot counts") << "/v/a.avi.txt" << false;
        QTest::newRow("no extension") << "/v/avi" << false;
        // A dot in a folder name does not give the file an extension.
        QTest::newRow("dot in folder only") << "/v.avi/movie" << false;
        // A colon stays part of the name, so the extension is still mov.
        QTest::newRow("colon is a name character") << "/v/a:b.mov" << true;
    }
    void isListedType() {
        QFETCH(QString, path);
        QFETCH(bool, listed);
        QCOMPARE(IsListedType(path, InputTypes()), listed);
    }

    void addedEntryReadsBack() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        // Counts addingFile signals; one added file must emit exactly one.
        QSignalSpy adding(&editor, &TaskEditor::addingFile);
        const QString path = copyOfClip(QStringLiteral("single/My clip.v2.avi"));
        QVERIFY(addNow(editor, path));
        QCOMPARE(adding.count(), 1);
        ltvItemData item;
        // Row 0 is read with all fields, including the seconds the model derives from the texts.
        model.ReadTaskItem(0, TaskField::All, item);
        QCOMPARE(item.InputFile, path);
        QCOMPARE(item.LengthText, QStringLiteral("00:00:01"));
        QCOMPARE(item.LengthSeconds, 1.0);
        QCOMPARE(item.SizeText, QStringLiteral("160x120"));
        QCOMPARE(item.StatusText, QStringLiteral("OK"));
        // The title is the file name without its last extension only: "My clip.v2.avi" gives "My
        // clip.v2".
        QCOMPARE(item.TitleText, QStringLiteral("My clip.v2"));
        QVERIFY(item.SpareText.isEmpty() && item.SpareTime5Text.isEmpty());
        // A spare time left empty reads as -1 seconds.
        QCOMPARE(item.SpareTime3Seconds, -1.0);
        // A readable file that is not yet listed adds its row with no box at all.
        QVERIFY(prompter.messages.isEmpty());
    }

    void duplicateQuestion_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("No keeps the list") << false << 1;
        QTest::newRow("Yes adds it again") << true << 2;
    }
    void duplicateQuestion() {
        QFETCH(bool, answer);
        QFETCH(int, rows);
        TaskListModel model;
        FakePrompter prompter;
        // The fake's answer to the duplicate question.
        prompter.answers = {answer};
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        const QString path = copyOfClip(QStringLiteral("dup/a.avi"));
        // The first add lists the file without a question; only the second add of the same path
        // asks.
        editor.AddTaskFile(path);
        // The fake answers at once, so the callback gets true only when the answer was Yes.
        QCOMPARE(addNow(editor, path), answer);
        QCOMPARE(model.count(), rows);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].kind, FakePrompter::Kind::Question);
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("Already Listed"));
        QCOMPARE(prompter.messages[0].text, DuplicateText);
    }

    // A real question box does not block: files offered while it is open wait
    // behind the file it asks about, so the list keeps the order they came in.
    void filesWaitForAnOpenQuestion() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        const QString a = copyOfClip(QStringLiteral("held/a.avi"));
        const QString b = copyOfClip(QStringLiteral("held/b.avi"));
        editor.AddFiles({a});
        // From here on the fake keeps each question's answer callback instead of answering, like a
        // box that is still open.
        prompter.holdQuestions = true;
        // a is already listed, so its question is held; b must wait behind it rather than be added
        // first.
        editor.AddDropped({a, b});
        QVERIFY(editor.busy());
        QCOMPARE(model.count(), 1);
        // Only one question is held: b has not been looked at yet.
        QCOMPARE(prompter.heldAnswers.size(), 1);
        // Answering Yes adds a again, and the waiting b follows on later turns.
        prompter.heldAnswers.takeFirst()(true);
        QTRY_VERIFY(!editor.busy());
        QStringList listed;
        for (int row = 0; row < model.count(); ++row) {
            ltvItemData item;
            model.ReadTaskItem(row, TaskField::Caption, item);
            listed << item.InputFile;
        }
        // a from the first add, a again after Yes, then b: the order they were offered.
        QCOMPARE(listed, QStringList({a, a, b}));
        // Once the queue is empty the buttons follow the three rows.
        QVERIFY(editor.listButtonsEnabled());
    }

    // Duplicates are matched on the path text, so a.avi and A.avi are two entries and no question
    // is asked.
    void pathsDifferingInCaseAreNoDuplicates() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        editor.AddTaskFile(copyOfClip(QStringLiteral("case/a.avi")));
        editor.AddTaskFile(copyOfClip(QStringLiteral("case/A.avi")));
        QCOMPARE(model.count(), 2);
        QVERIFY(prompter.messages.isEmpty());
    }

    // An unreadable file is named in an error box, leaves no row behind, and
    // the files after it are still added; the buttons follow the list.
    void unreadableFileIsReportedAndSkipped() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        const QString good1 = copyOfClip(QStringLiteral("bad/1.avi"));
        const QString bad = textFile(QStringLiteral("bad/2 broken.avi"));
        const QString good2 = copyOfClip(QStringLiteral("bad/3.avi"));
        // The bad file sits between two good ones, which checks that adding goes on after a
        // failure.
        editor.AddFiles({good1, bad, good2});
        QCOMPARE(ListedFiles(model), QStringList({good1, good2}));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].kind, FakePrompter::Kind::Error);
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("Corvane"));
        // The error text must contain the bad file's path and the reader's "no play time" reason.
        QVERIFY2(prompter.messages[0].text.contains(bad), qPrintable(prompter.messages[0].text));
        QVERIFY(prompter.messages[0].text.contains(QLatin1String("no play time")));
        QVERIFY(editor.listButtonsEnabled());
    }

    // The list buttons are on only while at least one row exists; a failed add leaves them off.
    void onlyUnreadableFilesLeaveTheButtonsDisabled() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        editor.AddFiles({textFile(QStringLiteral("bad2/x.avi"))});
        QCOMPARE(model.count(), 0);
        QVERIFY(!editor.listButtonsEnabled());
    }

    // The files are added exactly in the order the dialog lists them: never
    // rotated, never sorted.
    void addFilesKeepsTheDialogsOrder_data() {
        QTest::addColumn<QString>("chosen"); // letters: the dialog's list
        QTest::newRow("three in name order") << "123";
        QTest::newRow("three in another order") << "312";
        QTest::newRow("two") << "21";
        QTest::newRow("one") << "1";
        // An empty string stands for a cancelled dialog: no paths, no rows, buttons off, no box.
        QTest::newRow("cancelled") << "";
    }
    void addFilesKeepsTheDialogsOrder() {
        QFETCH(QString, chosen);
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        QStringList paths;
        // Each character becomes a clip name such as clip3.avi, kept in the string's order.
        for (QChar n : chosen)
            paths << copyOfClip(QStringLiteral("order/clip%1.avi").arg(n));
        editor.AddFiles(paths);
        QCOMPARE(ListedFiles(model), paths);
        // The buttons are on exactly when the dialog gave at least one file.
        QCOMPARE(editor.listButtonsEnabled(), !paths.isEmpty());
        QVERIFY(prompter.messages.isEmpty());
    }

    // Only the folder's own video files, hidden ones and subfolders left out,
    // in name order ignoring case, one file per event-loop turn.
    void folderIsWalkedInNameOrder() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        const QString folder = m_dir.filePath(QStringLiteral("walk"));
        // The three listed clips are created out of name order, so the list order has to come from
        // the walk's sorting.
        const QString b = copyOfClip(QStringLiteral("walk/b.MP4"));
        const QString a = copyOfClip(QStringLiteral("walk/A.avi"));
        const QString c = copyOfClip(QStringLiteral("walk/c.mov"));
        // A hidden file, a file in a subfolder, an flv and a txt file; none of them may be listed.
        copyOfClip(QStringLiteral("walk/.hidden.avi"));
        copyOfClip(QStringLiteral("walk/sub/inner.avi"));
        copyOfClip(QStringLiteral("walk/other.flv"));
        textFile(QStringLiteral("walk/readme.txt"));
        // Must see exactly two busyChanged signals: one when the walk starts and one when it ends.
        QSignalSpy busy(&editor, &TaskEditor::busyChanged);
        editor.AddFolder(folder);
        QCOMPARE(model.count(), 0); // nothing yet: the walk runs on later turns
        QVERIFY(editor.busy());
        // The buttons stay off while the walk runs, before any row exists.
        QVERIFY(!editor.listButtonsEnabled());
        QTRY_VERIFY(!editor.busy());
        QCOMPARE(ListedFiles(model), QStringList({a, b, c}));
        QVERIFY(editor.listButtonsEnabled());
        QCOMPARE(busy.count(), 2);
    }

    // A file offered while a folder is walked joins the end of the walk, so
    // the list keeps the order of the drop.
    void droppedItemsKeepTheirOrder() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        const QString x = copyOfClip(QStringLiteral("drop/x.avi"));
        const QString f1 = copyOfClip(QStringLiteral("drop/folder/1.avi"));
        const QString f2 = copyOfClip(QStringLiteral("drop/folder/2.avi"));
        const QString y = copyOfClip(QStringLiteral("drop/y.mpg"));
        const QString text = textFile(QStringLiteral("drop/z.txt"));
        // The folder is given with a trailing slash, and a text file sits between the folder and
        // y.
        editor.AddDropped({x, m_dir.filePath(QStringLiteral("drop/folder/")), text, y});
        QTRY_VERIFY(!editor.busy());
        // The folder's two files land between x and y, where the folder stood in the drop.
        QCOMPARE(ListedFiles(model), QStringList({x, f1, f2, y}));
        // Only the text file is reported, with the not-a-video reason, in the single box.
        QCOMPARE(prompter.texts(), QStringList{SkippedHeading + text + NotAVideo});
    }

    // Clear during a walk stops it at once: busy drops before Clear returns, and no later turn
    // adds a row.
    void clearEndsAWalk() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        for (int i = 0; i < 5; ++i)
            copyOfClip(QStringLiteral("clearwalk/%1.avi").arg(i));
        editor.AddFolder(m_dir.filePath(QStringLiteral("clearwalk")));
        // The spy is made after AddFolder, which is early enough because the first walk step only
        // runs on a later turn.
        QSignalSpy step(&editor, &TaskEditor::walkStepDone);
        // Waits for one walk step so that Clear comes in the middle of the walk.
        QVERIFY(step.wait());
        editor.Clear();
        QVERIFY(!editor.busy());
        // A short wait lets any queued walk step run; none of them may add a row.
        QTest::qWait(20);
        QCOMPARE(model.count(), 0);
        QVERIFY(!editor.listButtonsEnabled());
    }

    void move_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("order"); // letters: the entries after the move
        QTest::addColumn<QString>("selectedAfter");
        // Rows are a to e. Moving up, c and d pass b together, giving acdbe, and the returned
        // flags follow them to rows 1 and 2.
        QTest::newRow("up: block of two") << true << "..xx."
                                          << "acdbe"
                                          << ".xx..";
        // A selected top row has nowhere to go, so nothing moves.
        QTest::newRow("up: top row stays") << true << "x...."
                                           << "abcde"
                                           << "x....";
        // a and b are already at the top and stay as a whole block, while e still passes d.
        QTest::newRow("up: block at the top stays whole") << true << "xx..x"
                                                          << "abced"
                                                          << "xx.x.";
        // Each selected row swaps with the unselected row just above it: b passes a and d passes
        // c.
        QTest::newRow("up: scattered rows") << true << ".x.x."
                                            << "badce"
                                            << "x.x..";
        QTest::newRow("down: block of two") << false << ".xx.."
                                            << "adbce"
                                            << "..xx.";
        QTest::newRow("down: bottom row stays") << false << "....x"
                                                << "abcde"
                                                << "....x";
        // d and e stay at the bottom as a block while a passes b, giving bacde.
        QTest::newRow("down: block at the bottom stays whole") << false << "x..xx"
                                                               << "bacde"
                                                               << ".x.xx";
        QTest::newRow("nothing selected") << true << "....."
                                          << "abcde"
                                          << ".....";
    }
    void move() {
        QFETCH(bool, up);
        QFETCH(QString, selected);
        QFETCH(QString, order);
        QFETCH(QString, selectedAfter);
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        // Rows are written straight into the model, each with a status and a hidden spare field
        // tied to its letter, so the loop below can show that whole records moved, not just file
        // names.
        for (QChar letter : QStringLiteral("abcde")) {
            ltvItemData item;
            item.InputFile = letter;
            item.StatusText = QStringLiteral("status ") + letter;
            item.SpareTime4Text = QStringLiteral("hidden ") + letter;
            model.WriteTaskItem(model.appendEmptyRow(), TaskField::All, item);
        }
        const QList<bool> after =
            up ? editor.MoveUp(flags(selected)) : editor.MoveDown(flags(selected));
        QCOMPARE(ListedFiles(model).join(QString()), order);
        QCOMPARE(pattern(after), selectedAfter);
        for (int row = 0; row < model.count(); ++row) {
            ltvItemData item;
            model.ReadTaskItem(row, TaskField::All, item);
            QCOMPARE(item.StatusText, QStringLiteral("status ") + item.InputFile);
            QCOMPARE(item.SpareTime4Text, QStringLiteral("hidden ") + item.InputFile);
        }
    }

    void removeAndOpen_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("buttons");
        // Removing a and c leaves b; the entry to open is the topmost selected row, a.
        QTest::newRow("some rows") << "x.x"
                                   << "b"
                                   << "a" << true;
        QTest::newRow("every row") << "xxx"
                                   << ""
                                   << "a" << false;
        // With nothing selected, nothing is removed and the path to open is empty.
        QTest::newRow("none") << "..."
                              << "abc"
                              << "" << true;
        // With b and c selected the upper one, b, is the one to open.
        QTest::newRow("opens the upper of two") << ".xx"
                                                << "a"
                                                << "b" << true;
    }
    void removeAndOpen() {
        QFETCH(QString, selected);
        QFETCH(QString, left);
        QFETCH(QString, opened);
        QFETCH(bool, buttons);
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        editor.AddFiles({copyOfClip(QStringLiteral("rm/a.avi")),
                         copyOfClip(QStringLiteral("rm/b.avi")),
                         copyOfClip(QStringLiteral("rm/c.avi"))});
        QVERIFY(editor.listButtonsEnabled());
        // Asked before Remove, while the selected rows still exist.
        const QString toOpen = editor.EntryToOpen(flags(selected));
        QCOMPARE(toOpen.isEmpty() ? QString() : QFileInfo(toOpen).baseName(), opened);
        editor.Remove(flags(selected));
        QString names;
        for (const QString& path : ListedFiles(model))
            names += QFileInfo(path).baseName();
        QCOMPARE(names, left);
        // The buttons go off only when every row was removed.
        QCOMPARE(editor.listButtonsEnabled(), buttons);
        QVERIFY(prompter.messages.isEmpty());
    }

    void relativeCommandLinePathsAreListedInFull() {
        const QString a = copyOfClip(QStringLiteral("rel/sub/a.avi"));
        copyOfClip(QStringLiteral("rel/folder/b.avi"));
        const QString before = QDir::currentPath();
        // Relative arguments are resolved against the current folder, so it is moved into rel and
        // put back after the walk.
        QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("rel"))));
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        // One relative file and one relative folder with a "./" prefix; the folder is walked on
        // later turns.
        editor.AddCommandLine({QStringLiteral("sub/a.avi"), QStringLiteral("./folder")});
        QTRY_VERIFY(!editor.busy());
        QDir::setCurrent(before);
        const QStringList listed = ListedFiles(model);
        QCOMPARE(listed.size(), 2);
        // Every listed path must be absolute and free of "./" segments.
        for (const QString& path : listed)
            QVERIFY2(QFileInfo(path).isAbsolute() && !path.contains(QLatin1String("./")),
                     qPrintable(path));
        // Compared by canonical path, so a file counts as the same whatever route the path takes
        // to it.
        QCOMPARE(QFileInfo(listed[0]).canonicalFilePath(), QFileInfo(a).canonicalFilePath());
        QCOMPARE(QFileInfo(listed[1]).canonicalFilePath(),
                 QFileInfo(m_dir.filePath(QStringLiteral("rel/folder/b.avi"))).canonicalFilePath());
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QStringList>("skipped"); // lines of the box that names them
        QTest::newRow("none") << QStringList() << QStringList() << 0 << QStringList();
        // All arguments are relative to the temporary folder. A missing file and files of other
        // types are skipped with their reasons, in argument order, while the folder's two files
        // are listed.
        QTest::newRow("files, capitals, a folder, others skipped")
            << QStringList{"cl/one.AVI", "cl/missing.avi", "cl/folder", "cl/skip.flv",
                           "cl/list.tmp"}
            << QStringList{"cl/one.AVI", "cl/folder/f1.avi", "cl/folder/f2.mp4"} << 1
            << QStringList{"cl/missing.avi" + NoSuchFile, "cl/skip.flv" + NotAVideo,
                           "cl/list.tmp" + NotAVideo};
        // A .tmp file given first, in any case, is read as a list of paths, one per line, and
        // later arguments are ignored; rows follow the list: the folder's files, then one.AVI,
        // with nothing.avi reported missing. In the row above, list.tmp given last is only skipped
        // as not a video.
        QTest::newRow("list file in capitals, further arguments ignored")
            << QStringList{"cl/LIST.TMP", "cl/one.AVI"}
            << QStringList{"cl/folder/f1.avi", "cl/folder/f2.mp4", "cl/one.AVI"} << 1
            << QStringList{"cl/nothing.avi" + NoSuchFile};
        // With no preset answer the duplicate question is the one message and the file is listed
        // twice.
        QTest::newRow("the same file twice asks")
            << QStringList{"cl/one.AVI", "cl/one.AVI"} << QStringList{"cl/one.AVI", "cl/one.AVI"}
            << 1 << QStringList();
        // A missing list file gives one error box naming it, and nothing is listed.
        QTest::newRow("missing list file")
            << QStringList{"cl/absent.tmp"} << QStringList() << 1 << QStringList();
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, listed);
        QFETCH(int, messages);
        QFETCH(QStringList, skipped);
        copyOfClip(QStringLiteral("cl/one.AVI"));
        copyOfClip(QStringLiteral("cl/skip.flv"));
        copyOfClip(QStringLiteral("cl/folder/f1.avi"));
        copyOfClip(QStringLiteral("cl/folder/f2.mp4"));
        QFile list(m_dir.filePath(QStringLiteral("cl/LIST.TMP")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // CRLF line ends, an empty line, a missing path; no end after the last line.
        list.write((m_dir.filePath(QStringLiteral("cl/folder")) + QStringLiteral("\r\n\r\n") +
                    m_dir.filePath(QStringLiteral("cl/nothing.avi")) + QStringLiteral("\n") +
                    m_dir.filePath(QStringLiteral("cl/one.AVI")))
                       .toUtf8());
        list.close();
        // A lower-case copy with the same content, so list.tmp exists for the first row.
        QFile::copy(list.fileName(), m_dir.filePath(QStringLiteral("cl/list.tmp")));

        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        QStringList full;
        for (const QString& a : arguments)
            full << m_dir.filePath(a);
        editor.AddCommandLine(full);
        // Folders and the list file are worked off on later turns, so the test waits for the
        // editor to go idle.
        QTRY_VERIFY(!editor.busy());
        QStringList expected;
        for (const QString& l : listed)
            expected << m_dir.filePath(l);
        QCOMPARE(ListedFiles(model), expected);
        QCOMPARE(prompter.messages.size(), messages);
        QCOMPARE(editor.listButtonsEnabled(), !expected.isEmpty());
        if (!skipped.isEmpty()) {
            QCOMPARE(prompter.messages.last().kind, FakePrompter::Kind::Information);
            QCOMPARE(prompter.messages.last().caption, QStringLiteral("Corvane"));
            // The join separator carries the folder prefix, and the outer filePath adds it to the
            // first line, so every skipped line gets the full path.
            QCOMPARE(prompter.messages.last().text,
                     SkippedHeading + m_dir.filePath(skipped.join(QLatin1Char('\n') + m_dir.path() +
                                                                  QLatin1Char('/'))));
        }
        // value(0) gives an empty string when there are no arguments, so the row without arguments
        // does not fail here.
        if (arguments.value(0) == QLatin1String("cl/absent.tmp")) {
            QCOMPARE(prompter.messages[0].kind, FakePrompter::Kind::Error);
            QVERIFY(prompter.messages[0].text.contains(full[0]));
        }
    }

    // Whatever a drop, the command line or a folder offers and cannot be added
    // is named with its reason in one box, once the rest has been added.
    void skippedEntriesAreNamedAfterAdding_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("skipped"); // lines of the box; empty: no box
        // The files both sources are expected to list: a.avi from the top level and b.MPG from the
        // folder.
        const QStringList bothAdded{"sk/a.avi", "sk/dir/b.MPG"};
        // Skipped lines follow the offered order, with the folder's c.flv in the place where the
        // folder was offered.
        QTest::newRow("drop") << "drop"
                              << QStringList{"sk/a.avi", "sk/notes.txt", "sk/gone.avi", "sk/dir"}
                              << bothAdded
                              << QStringList{"sk/notes.txt" + NotAVideo, "sk/gone.avi" + NoSuchFile,
                                             "sk/dir/c.flv" + NotAVideo};
        QTest::newRow("command line")
            << "command line" << QStringList{"sk/a.avi", "sk/gone.mpg", "sk/dir", "sk/notes.txt"}
            << bothAdded
            << QStringList{"sk/gone.mpg" + NoSuchFile, "sk/dir/c.flv" + NotAVideo,
                           "sk/notes.txt" + NotAVideo};
        // Hidden files and subfolders are passed over without a word.
        QTest::newRow("folder") << "folder" << QStringList{"sk/dir"} << QStringList{"sk/dir/b.MPG"}
                                << QStringList{"sk/dir/c.flv" + NotAVideo};
        // When nothing is skipped no box is shown at all.
        QTest::newRow("nothing skipped: no box")
            << "drop" << QStringList{"sk/a.avi", "sk/dir/b.MPG"} << bothAdded << QStringList();
    }
    void skippedEntriesAreNamedAfterAdding() {
        QFETCH(QString, command);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, skipped);
        copyOfClip(QStringLiteral("sk/a.avi"));
        copyOfClip(QStringLiteral("sk/dir/b.MPG"));
        copyOfClip(QStringLiteral("sk/dir/c.flv"));
        copyOfClip(QStringLiteral("sk/dir/.hidden.txt"));
        copyOfClip(QStringLiteral("sk/dir/sub/d.avi"));
        textFile(QStringLiteral("sk/notes.txt"));
        auto full = [this](const QStringList& relative) {
            QStringList paths;
            for (const QString& path : relative)
                paths << m_dir.filePath(path);
            return paths;
        };

        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        QStringList listedWhenShown;
        // Records the list at the moment the box appears, to prove the box comes only after all
        // adding.
        prompter.onMessage = [&](const FakePrompter::Message&) {
            listedWhenShown = ListedFiles(model);
        };
        // The same files go in by drop, by command line or as one folder, depending on the row.
        if (command == QLatin1String("drop"))
            editor.AddDropped(full(offered));
        else if (command == QLatin1String("command line"))
            editor.AddCommandLine(full(offered));
        else
            editor.AddFolder(full(offered).first());
        QTRY_VERIFY(!editor.busy());
        QCOMPARE(ListedFiles(model), full(listed));
        if (skipped.isEmpty()) {
            QVERIFY(prompter.messages.isEmpty());
            return;
        }
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].kind, FakePrompter::Kind::Information);
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("Corvane"));
        QCOMPARE(prompter.messages[0].text, SkippedHeading + full(skipped).join(QLatin1Char('\n')));
        // The list at box time must already hold every added file.
        QCOMPARE(listedWhenShown, full(listed));
    }

    // Thirteen missing files: only the first ten are named, and the other three are counted in a
    // closing line.
    void moreThanTenSkippedAreCounted() {
        TaskListModel model;
        FakePrompter prompter;
        TaskEditor editor(model, prompter, QStringLiteral("Corvane"));
        QStringList missing;
        for (int i = 1; i <= 13; ++i)
            missing << m_dir.filePath(QStringLiteral("many/%1.avi").arg(i));
        // No wait follows: with nothing to add, the box has already been shown when AddCommandLine
        // returns.
        editor.AddCommandLine(missing);
        QStringList lines;
        for (int i = 0; i < 10; ++i)
            lines << missing[i] + NoSuchFile;
        QCOMPARE(prompter.texts(), QStringList{SkippedHeading + lines.join(QLatin1Char('\n')) +
                                               QStringLiteral("\nand 3 more")});
        // Nothing was listed, so the buttons stay off.
        QVERIFY(!editor.listButtonsEnabled());
    }
};

QTEST_GUILESS_MAIN(TestTaskEditor)
#include "test_taskEditor.moc"
