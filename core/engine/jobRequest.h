#pragma once

#include <QList>
#include <QString>

class TaskListModel;

// One input of a join, as the task list holds it when Start is pressed.
struct JobEntry {
    QString inputFile;
    double lengthSeconds = -1; // -1 when the play time is not known
};

// What a join is asked to do: the text of the output file box, the profile
// chosen by its display name (empty when none), and the inputs in join order.
// A front end builds it from what the user sees when Start is pressed.
struct JobRequest {
    QString outputFileText;
    QString profileName;
    QList<JobEntry> entries;

    // The entries of the task list, in list order.
    static QList<JobEntry> EntriesOf(const TaskListModel& tasks);
};
