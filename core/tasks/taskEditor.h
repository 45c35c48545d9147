#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class TaskListModel;

// True when the extension of the path's file name (from its last "." on,
// lower-cased A-Z only) is one of the types, e.g. ".avi".
bool IsListedType(const QString& path, const QStringList& types);

// The files directly inside a folder that the open dialog would offer: no
// subfolders, no hidden files, names matching the input types, sorted by name
// ignoring case.
QStringList ListVideoFiles(const QString& folder);

// One box that names the entries an adding command passed over, with the
// reason for each: at most ten lines, then how many more there were.
QString SkippedEntriesText(const QStringList& skipped);

// Every command that changes the task list, without any widget: the window
// passes the selection in and shows what comes back. Entries that the command
// line, a drop or a folder offer but that cannot be added are named in one box
// once the command has added the rest. Adding a folder walks it
// one file per event-loop turn, so the window keeps repainting and taking
// input while a large folder is added; files added meanwhile by other commands
// join the end of that walk, so the list keeps the order in which they came.
class TaskEditor final : public QObject {
    Q_OBJECT
public:
    // `errorCaption` is the caption of the box that reports an unreadable file.
    TaskEditor(TaskListModel& model, Prompter& prompter, QString errorCaption,
               QObject* parent = nullptr);

    // One file: the duplicate question, the media query, one new row. `done`
    // gets true when a row was added; it runs before the call returns unless
    // the duplicate question is still open.
    void AddTaskFile(const QString& path, std::function<void(bool added)> done = {});
    // The matching files directly inside the folder, through AddTaskFile, in
    // name order; returns at once and adds them on later event-loop turns.
    void AddTaskFolder(const QString& folder);

    // The commands, as the tool buttons, the drop and the command line run them.
    void AddFiles(const QStringList& chosen); // in the order the open dialog lists them
    void AddFolder(const QString& folder);
    void AddDropped(const QStringList& paths);
    void AddCommandLine(const QStringList& arguments); // without the program name
    QList<bool> MoveUp(QList<bool> selected);
    QList<bool> MoveDown(QList<bool> selected);
    void Remove(const QList<bool>& selected);
    void Clear();
    // The file the Open command opens: the first selected entry; empty with no selection.
    QString EntryToOpen(const QList<bool>& selected) const;

    // Move Up, Move Down, Remove, Clear and Start.
    bool listButtonsEnabled() const { return m_listButtonsEnabled; }
    // A folder walk is still adding files, or files wait for an open question.
    bool busy() const { return !m_pending.isEmpty() || m_adding; }
    int pendingFiles() const { return static_cast<int>(m_pending.size()); }

signals:
    // A file is about to be added: the start banner goes away for good.
    void addingFile();
    void listButtonsEnabledChanged(bool enabled);
    void busyChanged(bool busy);
    // One file of a walk has been handled (added, declined or failed).
    void walkStepDone();

private:
    bool addRow(const QString& path);
    void offerFile(const QString& path);
    void addOne(const QString& path, bool walkStep);
    void continueQueue();
    void updateBusy();
    void finishAdding();
    void scheduleStep();
    void step();
    void setListButtonsEnabled(bool enabled);
    void swapRows(int a, int b);
    void skip(const QString& path, const QString& reason);
    void reportSkipped();

    TaskListModel& m_model;
    Prompter& m_prompter;
    QString m_errorCaption;
    QStringList m_pending;
    QStringList m_skipped; // "path: reason" of each entry passed over, told at the end of a batch
    bool m_stepScheduled = false;
    bool m_adding = false;
    bool m_busyAnnounced = false;
    bool m_finishWhenDone = false;
    bool m_listButtonsEnabled = false;
};
