#include "gui/desktop/jobDesktopFeedback.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

JobDesktopFeedback::JobDesktopFeedback(JoinJob& job, QWidget& window, DesktopSignals desktop,
                                       std::function<QString()> outputFileText, QObject* parent)
    : QObject(parent), m_job(job), m_window(&window), m_desktop(std::move(desktop)),
      m_outputFileText(std::move(outputFileText)) {
    connect(&job.progress(), &JobProgress::changed, this, &JobDesktopFeedback::showProgress);
    connect(&job.progress(), &JobProgress::panelsSwapped, this, [this](bool progressShown) {
        if (!progressShown) {
            m_shownTotal = -1;
            m_desktop.setLauncherProgress(0, false);
        }
    });
    connect(&job, &JoinJob::outcomeKnown, this, &JobDesktopFeedback::jobOutcome);
}

QString JobDesktopFeedback::Summary(JoinJob::Ending ending) {
    switch (ending) {
    case JoinJob::Ending::Completed:
        return QStringLiteral("Joining completed");
    case JoinJob::Ending::Cancelled:
        return QStringLiteral("Joining cancelled");
    case JoinJob::Ending::Failed:
        break;
    }
    return QStringLiteral("Joining failed");
}

QString JobDesktopFeedback::Body(const QString& outputFile) {
    const QFileInfo file(outputFile);
    return file.fileName() + QStringLiteral(" in ") + QDir::toNativeSeparators(file.path());
}

void JobDesktopFeedback::showProgress() {
    const JobProgress& progress = m_job.progress();
    if (!progress.progressPanelShown)
        return;
    // The launcher needs to hear of whole percents only, and only forward:
    // the window's bar may step back a percent when one file's last position
    // overshot its length, which on a dock looks like a fault.
    const int total = progress.total.shown();
    if (total <= m_shownTotal)
        return;
    m_shownTotal = total;
    m_desktop.setLauncherProgress(total / 100.0, true);
}

void JobDesktopFeedback::jobOutcome(JoinJob::Ending ending) {
    m_shownTotal = -1;
    m_desktop.setLauncherProgress(ending == JoinJob::Ending::Completed ? 1.0 : 0.0, false);
    // A person looking at the window sees the job's own message.
    if (m_window && m_window->isActiveWindow())
        return;
    // The join pass may have written under a new name; before it the output
    // is the file the window names.
    const QString output =
        m_job.progress().pass == JobProgress::Pass::Join && !m_job.joinTarget().isEmpty()
            ? m_job.joinTarget()
            : m_outputFileText();
    m_desktop.notify(Summary(ending), Body(output));
}
