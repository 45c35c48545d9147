/*
 * Mirrors a JobProgress object into the main window's progress widgets. Each changed signal copies
 * every value across at once, and panelsSwapped chooses which bottom panel is shown. Widget
 * pointers are taken once at construction and guarded, so a widget destroyed later is skipped.
 */
#include "gui/mainwindow/progressPanelView.h"

#include "core/engine/jobProgress.h"
#include "gui/mainwindow/mainForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace {

void setText(QLabel* label, const QString& text) {
    if (label)
        label->setText(text);
}

void setBar(QProgressBar* bar, int value) {
    if (bar) {
        // The range is reset on every update, so the value always reads as a percentage from 0 to
        // 100, whatever range the bar was given elsewhere.
        bar->setRange(0, 100);
        bar->setValue(value);
    }
}

} // namespace

// Parented to the window, so it is destroyed with it and its connections go with it.
ProgressPanelView::ProgressPanelView(JobProgress& progress, TMainForm* window)
    : QObject(window), m_progress(progress), m_panBottomCenter(window->panBottomCenter()),
      m_panBottomLeft(window->panBottomLeft()), m_labProcessTitle(window->labProcessTitle()),
      m_labConvertingFile(window->labConvertingFile()), m_pgbCurrent(window->pgbCurrent()),
      m_labCurProgress(window->labCurProgress()), m_pgbTotal(window->pgbTotal()),
      m_labTotalProgress(window->labTotalProgress()), m_labElapsed(window->labElapsed()),
      m_labRemaining(window->labRemaining()) {
    connect(&progress, &JobProgress::changed, this, &ProgressPanelView::showValues);
    connect(&progress, &JobProgress::panelsSwapped, this, &ProgressPanelView::swapPanels);
}

void ProgressPanelView::showValues() {
    setText(m_labProcessTitle, m_progress.processTitle);
    setText(m_labConvertingFile, m_progress.convertingFile);
    if (m_labConvertingFile)
        m_labConvertingFile->setVisible(m_progress.convertingFileVisible);
    setBar(m_pgbCurrent, m_progress.current.shown());
    setText(m_labCurProgress, m_progress.current.labelText());
    setBar(m_pgbTotal, m_progress.total.shown());
    setText(m_labTotalProgress, m_progress.total.labelText());
    setText(m_labElapsed, m_progress.elapsedText);
    setText(m_labRemaining, m_progress.remainingText);
}

void ProgressPanelView::swapPanels(bool progressShown) {
    // The panel that goes is hidden before the other shows, so the two are
    // never laid out side by side.
    QWidget* going = progressShown ? m_panBottomCenter.data() : m_panBottomLeft.data();
    QWidget* coming = progressShown ? m_panBottomLeft.data() : m_panBottomCenter.data();
    if (going)
        going->hide();
    if (coming)
        coming->show();
}
