#pragma once

#include "core/engine/joinJob.h"
#include "gui/mainwindow/mainWindowJobView.h"
#include "gui/mainwindow/progressPanelView.h"

#include <QObject>
#include <QPointer>

class TMainForm;

// Puts a join job into the main window: Start hands the job what the window
// shows (the output file box, the chosen profile, the task list), the window
// is the job's view, its progress controls show the job's progress, and a
// close during a job is held back until the job has ended (the job then
// closes the window itself).
class JobWindowBinding final : public QObject {
    Q_OBJECT
public:
    // The context's view is ignored: the window is the view.
    JobWindowBinding(JoinJobContext context, TMainForm* mainWindow);
    ~JobWindowBinding() override;

    JoinJob& job() { return *m_job; }
    ProgressPanelView& view() { return *m_view; }

    // The request that Start makes of what the window shows now.
    JobRequest requestFromWindow() const;

signals:
    // The window was asked to close while a job runs; it stays open until the
    // job has ended. Whatever closing stores should be stored now.
    void closeDeferred();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TMainForm> m_window;
    MainWindowJobView m_jobView;
    std::unique_ptr<JoinJob> m_job;
    ProgressPanelView* m_view = nullptr;
};
