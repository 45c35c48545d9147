#pragma once

#include "core/engine/jobView.h"

#include <QPointer>

class TMainForm;

// The main window's side of a join job, through the window's own controls:
// the output file box, the task list, the controls a job locks, and closing
// the window.
class MainWindowJobView final : public JobView {
public:
    explicit MainWindowJobView(TMainForm* window);

    void setOutputFileText(const QString& text) override;
    void focusTaskList() override;
    void focusOutputFile() override;
    void LockControls() override;
    void UnlockControls() override;
    void closeMainWindow() override;

private:
    QPointer<TMainForm> m_window;
};
