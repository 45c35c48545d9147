// The main window's keyboard: shortcuts for the tool bar's commands and the
// order in which Tab walks the controls.
#include "gui/mainwindow/buttonShortcut.h"
#include "gui/mainwindow/mainForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

void TMainForm::createShortcuts() {
    using Keys = QList<QKeySequence>;
    new ButtonShortcut(m_tbtnAddFile, Keys{Qt::CTRL | Qt::Key_O, Qt::Key_Insert},
                       QStringLiteral("Ctrl+O, Insert"), this);
    new ButtonShortcut(m_tbtnAddDir, Keys{Qt::CTRL | Qt::SHIFT | Qt::Key_O},
                       QStringLiteral("Ctrl+Shift+O"), this);
    new ButtonShortcut(m_tbtnUp, Keys{Qt::CTRL | Qt::Key_Up}, QStringLiteral("Ctrl+Up"), this);
    new ButtonShortcut(m_tbtnDown, Keys{Qt::CTRL | Qt::Key_Down}, QStringLiteral("Ctrl+Down"),
                       this);
    new ButtonShortcut(m_tbtnRemove, Keys{Qt::Key_Delete}, QStringLiteral("Delete"), this);
    // Enter of the number pad counts as Return.
    new ButtonShortcut(m_tbtnStart, Keys{Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
                       QStringLiteral("Ctrl+Return"), this);
    new ButtonShortcut(m_tbtnHelp, Keys{Qt::Key_F1}, QStringLiteral("F1"), this);

    // Closes the window as its close box does; greyed while a job runs.
    m_actClose = new QAction(this);
    m_actClose->setObjectName(QStringLiteral("actClose"));
    m_actClose->setShortcut(Qt::CTRL | Qt::Key_Q);
    m_actClose->setShortcutContext(Qt::WindowShortcut);
    addAction(m_actClose);
    connect(m_actClose, &QAction::triggered, this, &QWidget::close);
}

void TMainForm::setTabOrderChain() {
    // Left to right along the tool bar, then the list, then the profile and
    // output row as it reads. Greyed buttons are passed over.
    const QList<QWidget*> chain{
        m_tbtnAddFile, m_tbtnAddDir,  m_tbtnUp,        m_tbtnDown,    m_tbtnRemove, m_tbtnClear,
        m_tbtnStart,   m_tbtnStop,    m_tbtnSetting,   m_tbtnAbout,   m_tbtnHelp,   m_ltvTask,
        m_cmbProfile,  m_bbtnSetting, m_edtOutputFile, m_bbtnBrowser, m_bbtnOpen};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
