/*
 * Forwards a join job's requests to the main window's own accessors. Each call checks the guarded
 * pointer first, so once the window is destroyed every request does nothing. Locking and unlocking
 * both map to the window's job-running state.
 */
#include "gui/mainwindow/mainWindowJobView.h"

#include "gui/mainwindow/mainForm.h"

#include <QLineEdit>
#include <QTreeView>

MainWindowJobView::MainWindowJobView(TMainForm* window) : m_window(window) {}

void MainWindowJobView::setOutputFileText(const QString& text) {
    if (m_window)
        m_window->edtOutputFile()->setText(text);
}

void MainWindowJobView::focusTaskList() {
    if (m_window)
        m_window->ltvTask()->setFocus();
}

void MainWindowJobView::focusOutputFile() {
    if (m_window)
        m_window->edtOutputFile()->setFocus();
}

void MainWindowJobView::LockControls() {
    if (m_window)
        m_window->setJobRunning(true);
}

void MainWindowJobView::UnlockControls() {
    if (m_window)
        m_window->setJobRunning(false);
}

void MainWindowJobView::closeMainWindow() {
    if (m_window)
        m_window->close();
}
