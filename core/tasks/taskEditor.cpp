#include "core/tasks/taskEditor.h"

#include "core/base/programInfo.h"
#include "core/base/prompter.h"
#include "core/tasks/commandLine.h"
#include "core/tasks/mediaInfo.h"
#include "core/tasks/taskListModel.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

bool IsListedType(const QString& path, const QStringList& types) {
    return types.contains(LowerAscii(ExtensionOf(path)));
}

QStringList ListVideoFiles(const QString& folder) {
    const QStringList patterns = InputMask().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Without QDir::Hidden and QDir::System, hidden files and device nodes are left out.
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

namespace {

const QString NoSuchFile = QStringLiteral("no such file");

QString notAVideo() {
    return QStringLiteral("not a video type that %1 joins").arg(ProgramInfo().programName);
}

// How many skipped entries the box names before it only counts the rest.
constexpr int SkippedShown = 10;

} // namespace

QString SkippedEntriesText(const QStringList& skipped) {
    QString text = QStringLiteral("These were not added to the Task List:\n");
    for (qsizetype i = 0; i < skipped.size() && i < SkippedShown; ++i)
        text += QLatin1Char('\n') + skipped[i];
    if (skipped.size() > SkippedShown)
        text += QStringLiteral("\nand %1 more").arg(skipped.size() - SkippedShown);
    return text;
}

TaskEditor::TaskEditor(TaskListModel& model, Prompter& prompter, QString errorCaption,
                       QObject* parent)
    : QObject(parent), m_model(model), m_prompter(prompter),
      m_errorCaption(std::move(errorCaption)) {}

void TaskEditor::AddTaskFile(const QString& path, std::function<void(bool added)> done) {
    emit addingFile();
    if (!done)
        done = [](bool) {};
    for (int row = 0; row < m_model.count(); ++row) {
        ltvItemData listed;
        m_model.ReadTaskItem(row, TaskField::Caption, listed);
        if (listed.InputFile == path) {
            m_prompter.question(
                QStringLiteral("Already Listed"),
                QStringLiteral("This file has been added to the Task List "
                               "already. Are you sure to add it again?"),
                [this, path, done = std::move(done)](bool yes) { done(yes && addRow(path)); });
            return;
        }
    }
    done(addRow(path));
}

bool TaskEditor::addRow(const QString& path) {
    const MediaInfoResult media = ReadMediaInfo(path);
    if (!media.ok) {
        // A row without a play time would break the join later on; the user
        // learns which file was left out and why, and the command goes on.
        m_prompter.error(m_errorCaption,
                         QStringLiteral("Cannot add \"%1\": %2.").arg(path, media.error));
        return false;
    }
    ltvItemData item;
    item.InputFile = path;
    item.LengthText = media.lengthText;
    item.SizeText = media.sizeText;
    item.StatusText = QStringLiteral("OK");
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    item.TitleText = dot < 0 ? name : name.left(dot);
    m_model.WriteTaskItem(m_model.appendEmptyRow(), TaskField::All, item);
    return true;
}

void TaskEditor::AddTaskFolder(const QString& folder) {
    const QString prefix = AddBackslash(folder);
    const bool wasBusy = busy();
    const QStringList videos = ListVideoFiles(folder);
    for (const QString& name : videos)
        m_pending.append(prefix + name);
    // The folder's other visible files are named, so a shorter list than the
    // folder holds is explained; subfolders are not entered, by design.
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : all)
        if (!videos.contains(name))
            skip(prefix + name, notAVideo());
    if (!wasBusy && busy()) {
        updateBusy();
        scheduleStep();
    }
}

void TaskEditor::offerFile(const QString& path) {
    if (busy())
        m_pending.append(path); // behind the folder that is being walked or the open question
    else
        addOne(path, false);
}

void TaskEditor::addOne(const QString& path, bool walkStep) {
    // While a question about this file is open, every other file waits in the
    // queue, so the list keeps the order in which the files came.
    m_adding = true;
    AddTaskFile(path, [this, walkStep](bool) {
        m_adding = false;
        if (walkStep)
            emit walkStepDone();
        continueQueue();
    });
    updateBusy();
}

void TaskEditor::continueQueue() {
    if (!m_pending.isEmpty()) {
        scheduleStep();
        return;
    }
    updateBusy();
    if (m_finishWhenDone && !busy()) {
        m_finishWhenDone = false;
        finishAdding();
    }
}

void TaskEditor::updateBusy() {
    if (busy() == m_busyAnnounced)
        return;
    m_busyAnnounced = busy();
    emit busyChanged(m_busyAnnounced);
}

void TaskEditor::finishAdding() {
    if (busy()) {
        m_finishWhenDone = true;
        return;
    }
    if (m_model.count() > 0)
        setListButtonsEnabled(true);
    reportSkipped();
}

void TaskEditor::skip(const QString& path, const QString& reason) {
    m_skipped << path + QStringLiteral(": ") + reason;
}

void TaskEditor::reportSkipped() {
    if (m_skipped.isEmpty())
        return;
    m_prompter.information(m_errorCaption, SkippedEntriesText(std::exchange(m_skipped, {})));
}

void TaskEditor::scheduleStep() {
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    QTimer::singleShot(0, this, &TaskEditor::step);
}

void TaskEditor::step() {
    // The next step is scheduled only after this file is done, so a question
    // box open during this file never lets another file of the walk start.
    m_stepScheduled = false;
    if (m_pending.isEmpty() || m_adding)
        return;
    addOne(m_pending.takeFirst(), true);
}

void TaskEditor::AddFiles(const QStringList& chosen) {
    // Taken in the dialog's own order: the join order is the user's order, and
    // the file dialog lists the chosen files as the user sees them.
    for (const QString& path : chosen)
        offerFile(path);
    finishAdding();
}

void TaskEditor::AddFolder(const QString& folder) {
    if (!folder.isEmpty())
        AddTaskFolder(folder);
    finishAdding();
}

void TaskEditor::AddDropped(const QStringList& paths) {
    emit addingFile();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            AddTaskFolder(path);
        else if (!info.exists())
            skip(path, NoSuchFile);
        else if (IsListedType(path, InputTypes()))
            offerFile(path);
        else
            skip(path, notAVideo());
    }
    finishAdding();
}

void TaskEditor::AddCommandLine(const QStringList& arguments) {
    const CommandLineEntries line = ReadCommandLine(arguments);
    if (line.failed) {
        m_prompter.error(m_errorCaption, line.error);
        return;
    }
    for (const QString& entry : line.entries) {
        const QFileInfo info(entry);
        if (entry.isEmpty())
            continue; // an empty line of a list file names nothing
        if (!info.exists()) {
            skip(entry, NoSuchFile);
            continue;
        }
        // A path relative to where the program was started is listed in full,
        // so the entry still names its file whatever the working folder is later.
        const QString path = info.isRelative() ? QDir::cleanPath(info.absoluteFilePath()) : entry;
        if (info.isDir())
            AddTaskFolder(path);
        else if (IsListedType(path, InputTypes()))
            offerFile(path);
        else
            skip(path, notAVideo());
    }
    finishAdding();
}

void TaskEditor::swapRows(int a, int b) {
    ltvItemData first;
    ltvItemData second;
    m_model.ReadTaskItem(a, TaskField::All, first);
    m_model.ReadTaskItem(b, TaskField::All, second);
    m_model.WriteTaskItem(a, TaskField::All, second);
    m_model.WriteTaskItem(b, TaskField::All, first);
}

QList<bool> TaskEditor::MoveUp(QList<bool> selected) {
    selected.resize(m_model.count(), false);
    // Going down the list, each selected row changes place with the one above;
    // a block that touches the top therefore stays where it is.
    for (int i = 1; i < m_model.count(); ++i) {
        if (!selected[i] || selected[i - 1])
            continue;
        swapRows(i - 1, i);
        selected[i - 1] = true;
        selected[i] = false;
    }
    return selected;
}

QList<bool> TaskEditor::MoveDown(QList<bool> selected) {
    selected.resize(m_model.count(), false);
    for (int i = m_model.count() - 2; i >= 0; --i) {
        if (!selected[i] || selected[i + 1])
            continue;
        swapRows(i, i + 1);
        selected[i + 1] = true;
        selected[i] = false;
    }
    return selected;
}

void TaskEditor::Remove(const QList<bool>& selected) {
    for (int row = qMin(m_model.count(), static_cast<int>(selected.size())) - 1; row >= 0; --row)
        if (selected[row])
            m_model.removeTaskRow(row);
    if (m_model.count() == 0)
        setListButtonsEnabled(false);
}

void TaskEditor::Clear() {
    // Emptying the list also ends a folder walk, which would otherwise fill it again.
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        m_skipped.clear(); // the batch they belonged to is given up
        m_finishWhenDone = false;
        updateBusy();
    }
    m_model.clearRows();
    setListButtonsEnabled(false);
}

QString TaskEditor::EntryToOpen(const QList<bool>& selected) const {
    for (int row = 0; row < qMin(m_model.count(), static_cast<int>(selected.size())); ++row) {
        if (selected[row]) {
            ltvItemData item;
            m_model.ReadTaskItem(row, TaskField::Caption, item);
            return item.InputFile;
        }
    }
    return QString();
}

void TaskEditor::setListButtonsEnabled(bool enabled) {
    m_listButtonsEnabled = enabled;
    emit listButtonsEnabledChanged(enabled);
}
