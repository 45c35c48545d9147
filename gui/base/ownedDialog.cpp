#include "gui/base/ownedDialog.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QWindow>

OwnedDialog::OwnedDialog(QWidget* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

void OwnedDialog::showEvent(QShowEvent* event) {
    // A spontaneous show is the window system restoring a minimised dialog,
    // not the program opening it.
    if (!event->spontaneous()) {
        aboutToShow();
        if (m_owner) {
            QWidget* owner = m_owner->window();
            QRect frame(QPoint(), frameGeometry().size());
            frame.moveCenter(owner->frameGeometry().center());
            move(frame.topLeft());
            // Keep the dialog above its owner; it is no child of it.
            if (windowHandle() && owner->windowHandle())
                windowHandle()->setTransientParent(owner->windowHandle());
            owner->setEnabled(false);
        }
    }
    QDialog::showEvent(event);
}

void OwnedDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && m_owner)
        m_owner->window()->setEnabled(true);
    QDialog::hideEvent(event);
}

void OwnedDialog::closeEvent(QCloseEvent* event) {
    // QDialog would treat the close box as Cancel.
    event->accept();
}
