#pragma once

#include <QString>

// What the join job needs of the front end that runs it: the main window, or
// the command-line program. The job never reaches for widgets itself; progress
// reaches the front end through the job's JobProgress signals.
class JobView {
public:
    virtual ~JobView() = default;

    // The job appended the profile's extension to the output name.
    virtual void setOutputFileText(const QString& text) = 0;

    virtual void focusTaskList() = 0;
    virtual void focusOutputFile() = 0;

    // Disables everything that could change the job's inputs and enables Stop;
    // UnlockControls does the reverse.
    virtual void LockControls() = 0;
    virtual void UnlockControls() = 0;

    // Ends the program the normal way (the main window closes and stores the
    // preferences), after a completion action that exits or powers off, or a
    // close that was held back during the job.
    virtual void closeMainWindow() = 0;
};
