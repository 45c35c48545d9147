#include "gui/mainwindow/mainForm.h"

#include "core/tasks/taskEditor.h"
#include "core/tasks/taskListModel.h"
#include "core/tasks/timeText.h"
#include "gui/base/corvaneResources.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

TMainForm::TMainForm(const ProgramInfo& info, TaskListModel* model, Prompter* prompter,
                     DesktopOpener* opener, FileDialogs* fileDialogs, FolderChooser* folderChooser,
                     QWidget* parent)
    : QMainWindow(parent), m_info(info), m_model(model), m_prompter(prompter), m_opener(opener),
      m_fileDialogs(fileDialogs), m_folderChooser(folderChooser),
      m_editor(new TaskEditor(*model, *prompter, info.programName, this)) {
    InitCorvaneResources();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(m_info.caption());
    createToolBar();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTaskList(), 1);
    layout->addWidget(createBottomArea());
    setCentralWidget(central);
    createBanner();
    createTaskMenu();
    connectCommands();
    createShortcuts();
    setTabOrderChain();

    m_panBottomLeft->hide(); // until a job runs
    resize(798, 542);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    applyColumnWidths();
    m_ltvTask->viewport()->installEventFilter(this);
    // A column the user drags to a new width keeps it; the last column still
    // fills whatever is left.
    connect(m_ltvTask->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newWidth) {
                if (m_applyingColumnWidths || column < 0 || column >= TaskListModel::VisibleColumns)
                    return;
                m_columnWidths[column] = newWidth;
                applyColumnWidths();
            });

    // The output box starts at the program's folder until the stored output
    // file is put in when the window is first shown.
    m_edtOutputFile->setText(m_info.appDir);
    setListButtonsEnabled(false);
    m_tbtnStop->setEnabled(false);
    setAcceptDrops(true);
    // The list is where the keys work first; Tab leads from there.
    m_ltvTask->setFocus();
}

TMainForm::~TMainForm() = default;

void TMainForm::runCommandLine(const QStringList& arguments) {
    m_editor->AddCommandLine(arguments);
}

QList<bool> TMainForm::selectedRows() const {
    QList<bool> selected(m_model->count(), false);
    const QItemSelectionModel* selection = m_ltvTask->selectionModel();
    for (int row = 0; row < m_model->count(); ++row)
        selected[row] = selection->isRowSelected(row, QModelIndex());
    return selected;
}

void TMainForm::setSelectedRows(const QList<bool>& selected) {
    QItemSelection rows;
    for (int row = 0; row < qMin(m_model->count(), static_cast<int>(selected.size())); ++row)
        if (selected[row])
            rows.select(m_model->index(row, 0),
                        m_model->index(row, TaskListModel::VisibleColumns - 1));
    m_ltvTask->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

void TMainForm::setListButtonsEnabled(bool enabled) {
    // The one place that sets the list buttons: what the list allows, unless a
    // job holds them.
    m_listButtonsEnabled = enabled;
    const bool usable = enabled && !m_jobRunning;
    for (QToolButton* button : {m_tbtnUp, m_tbtnDown, m_tbtnRemove, m_tbtnClear, m_tbtnStart})
        button->setEnabled(usable);
    // A job must not start on a list that a folder walk is still filling.
    if (m_editor->busy())
        m_tbtnStart->setEnabled(false);
}

void TMainForm::setJobRunning(bool running) {
    m_jobRunning = running;
    for (QWidget* control :
         {static_cast<QWidget*>(m_tbtnAddFile), static_cast<QWidget*>(m_tbtnAddDir),
          static_cast<QWidget*>(m_tbtnSetting), static_cast<QWidget*>(m_ltvTask)})
        control->setEnabled(!running);
    setListButtonsEnabled(running ? m_listButtonsEnabled : true);
    m_tbtnStop->setEnabled(running);
    // Quitting by key mid-job is too easy a slip; the close box still asks the
    // job to end first.
    m_actClose->setEnabled(!running);
}

QList<int> TMainForm::columnRuleWidths() const {
    return {m_columnWidths.begin(), m_columnWidths.end()};
}

void TMainForm::ltvTaskResize(int newWidth) {
    const int delta = newWidth - m_lastListWidth;
    m_lastListWidth = newWidth;
    if (delta == 0)
        return;
    static constexpr double shares[TaskListModel::VisibleColumns] = {0.49, 0.17, 0.15, 0.19};
    for (int column = 0; column < TaskListModel::VisibleColumns; ++column)
        m_columnWidths[column] += static_cast<int>(RoundHalfEven(shares[column] * delta));
    applyColumnWidths();
}

void TMainForm::applyColumnWidths() {
    // The rule's widths, except that the last column reaches the list's right
    // edge instead of stopping short of it; it never gets narrower than its
    // rule width, and it never makes the list scroll sideways when the rule
    // widths fit.
    m_applyingColumnWidths = true;
    const int last = TaskListModel::VisibleColumns - 1;
    int used = 0;
    for (int column = 0; column < last; ++column) {
        m_ltvTask->setColumnWidth(column, m_columnWidths[column]);
        used += m_columnWidths[column];
    }
    m_ltvTask->setColumnWidth(last,
                              qMax(m_columnWidths[last], m_ltvTask->viewport()->width() - used));
    m_applyingColumnWidths = false;
}

void TMainForm::placeBanner() {
    // The banner covers the whole list, whatever the window's size, so no part
    // of the empty list shows beside or below it. Its link stays at its
    // bottom right, but never moves up or left of where it was designed.
    m_panltvTask->setGeometry(m_ltvTask->rect());
    const QSize designed(768, 354);
    const QRect link(268, 322, 490, 20);
    const int x = link.x() + qMax(0, m_panltvTask->width() - designed.width());
    const int y = link.y() + qMax(0, m_panltvTask->height() - designed.height());
    m_labCompany->move(x, y);
}

void TMainForm::ltvTaskKeyDown(int key) {
    // As clicking the buttons would: a greyed button does nothing.
    if (key == Qt::Key_Backspace)
        m_tbtnClear->click();
    else if (key == Qt::Key_Delete)
        m_tbtnRemove->click();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ltvTask && event->type() == QEvent::Resize) {
        const int width = static_cast<QResizeEvent*>(event)->size().width();
        // The designed column widths belong to the width the list gets when
        // the window is first laid out; only later changes rescale them.
        if (m_listLaidOut)
            ltvTaskResize(width);
        else
            m_lastListWidth = width;
        m_listLaidOut = true;
        placeBanner();
    } else if (watched == m_ltvTask->viewport() && event->type() == QEvent::Resize) {
        applyColumnWidths(); // the room beside the columns changed (also by a scroll bar)
    } else if (watched == m_ltvTask && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            ltvTaskKeyDown(key);
            return true;
        }
    } else if ((watched == m_Image1 || watched == m_labCompany) &&
               event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit makerPageRequested();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        emit firstShown();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    emit closing();
    QMainWindow::closeEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile(); // whole: a shortened path would name another file
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void TMainForm::hideBanner() {
    m_panltvTask->hide();
}
