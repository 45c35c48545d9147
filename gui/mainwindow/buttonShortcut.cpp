/*
 * Gives a button keyboard shortcuts through a QAction added to the window, whose triggering clicks
 * the button. An event filter on the button copies each change of its enabled state to the action,
 * so a disabled action lets its keys pass to the focused control.
 */
#include "gui/mainwindow/buttonShortcut.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QWidget>

// Parented to the button, so it lives as long as the button; the window owns the action, whose
// text is the button's status tip.
ButtonShortcut::ButtonShortcut(QAbstractButton* button, const QList<QKeySequence>& keys,
                               const QString& keysText, QWidget* window)
    : QObject(button), m_button(button), m_action(new QAction(button->statusTip(), window)) {
    m_action->setObjectName(button->objectName() + QStringLiteral("Keys"));
    m_action->setShortcuts(keys);
    m_action->setShortcutContext(Qt::WindowShortcut);
    // Starts in step with the button; from then on only the filter keeps it so.
    m_action->setEnabled(button->isEnabled());
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, button, &QAbstractButton::click);
    button->setToolTip(button->toolTip() + QStringLiteral(" (") + keysText + QLatin1Char(')'));
    button->installEventFilter(this);
}

bool ButtonShortcut::eventFilter(QObject* watched, QEvent* event) {
    // Enabled or greyed by itself, or with the whole window while a dialog
    // holds it.
    if (watched == m_button && event->type() == QEvent::EnabledChange)
        m_action->setEnabled(m_button->isEnabled());
    return QObject::eventFilter(watched, event);
}
