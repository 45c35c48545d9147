#pragma once

#include "core/engine/jobView.h"

#include <QString>

// The job's view without a window: there is nothing to focus or lock (nothing
// can change the inputs while the job runs), and the program ends by itself
// when the job has ended. It keeps the output name the job settled on.
class CliJobView final : public JobView {
public:
    QString outputText; // the output file, with the extension the job may have added

    void setOutputFileText(const QString& text) override { outputText = text; }
    void focusTaskList() override {}
    void focusOutputFile() override {}
    void LockControls() override {}
    void UnlockControls() override {}
    // Never asked for: the after-job actions that close the program are off.
    void closeMainWindow() override {}
};
