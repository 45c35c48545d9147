#pragma once

#include "core/engine/joinJob.h"
#include "gui/desktop/desktopSignals.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Tells the desktop how a join job goes: the launcher shows the total bar
// while the job runs, and when the job completes, fails or is cancelled while
// the window is not the active one, a notification says so and names the
// output file. Nothing here waits for the desktop.
class JobDesktopFeedback final : public QObject {
    Q_OBJECT
public:
    // `outputFileText` gives the output file as the window shows it.
    JobDesktopFeedback(JoinJob& job, QWidget& window, DesktopSignals desktop,
                       std::function<QString()> outputFileText, QObject* parent = nullptr);

    // The notification's texts for an ending and an output file.
    static QString Summary(JoinJob::Ending ending);
    static QString Body(const QString& outputFile);

private:
    void showProgress();
    void jobOutcome(JoinJob::Ending ending);

    JoinJob& m_job;
    QPointer<QWidget> m_window;
    DesktopSignals m_desktop;
    std::function<QString()> m_outputFileText;
    int m_shownTotal = -1;
};
