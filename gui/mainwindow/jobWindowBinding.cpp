#include "gui/mainwindow/jobWindowBinding.h"

#include "core/tasks/taskListModel.h"
#include "gui/mainwindow/mainForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>

JobWindowBinding::JobWindowBinding(JoinJobContext context, TMainForm* mainWindow)
    : QObject(mainWindow), m_window(mainWindow), m_jobView(mainWindow) {
    context.view = &m_jobView;
    m_job = std::make_unique<JoinJob>(std::move(context));
    m_view = new ProgressPanelView(m_job->progress(), mainWindow);
    mainWindow->installEventFilter(this);
    // Start and Stop go to the job; a close held back during a job still
    // announces closing() at once, so that what closing stores is stored then
    // (and again when the window really closes).
    connect(mainWindow, &TMainForm::startRequested, this,
            [this] { m_job->start(requestFromWindow()); });
    connect(mainWindow, &TMainForm::stopRequested, m_job.get(), &JoinJob::stop);
    connect(this, &JobWindowBinding::closeDeferred, mainWindow, &TMainForm::closing);
}

JobWindowBinding::~JobWindowBinding() {
    if (m_window)
        m_window->removeEventFilter(this);
}

JobRequest JobWindowBinding::requestFromWindow() const {
    return {m_window->edtOutputFile()->text(), m_window->cmbProfile()->currentText(),
            JobRequest::EntriesOf(*m_window->model())};
}

bool JobWindowBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && m_job->deferWindowClose()) {
        // Ending the program now would kill the encoder mid-file; the job runs
        // to its end, shows its messages and then closes the window.
        event->ignore();
        emit closeDeferred();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
