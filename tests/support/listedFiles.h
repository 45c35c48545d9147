#pragma once

#include "core/tasks/taskListModel.h"

#include <QStringList>

// The input files of a task list, top to bottom: the order the job joins them in.
inline QStringList ListedFiles(const TaskListModel& model) {
    QStringList all;
    for (int row = 0; row < model.count(); ++row) {
        ltvItemData item;
        model.ReadTaskItem(row, TaskField::Caption, item);
        all << item.InputFile;
    }
    return all;
}
