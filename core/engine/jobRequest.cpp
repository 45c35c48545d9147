/*
 * Builds a join's inputs from the task list: one JobEntry per row, in row order, with its input
 * file and play time.
 */
#include "core/engine/jobRequest.h"

#include "core/tasks/taskListModel.h"

QList<JobEntry> JobRequest::EntriesOf(const TaskListModel& tasks) {
    QList<JobEntry> entries;
    for (int row = 0; row < tasks.count(); ++row) {
        ltvItemData item;
        tasks.ReadTaskItem(row, TaskField::All, item);
        entries.append({item.InputFile, item.LengthSeconds});
    }
    return entries;
}
