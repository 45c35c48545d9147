#pragma once

#include <QDialog>
#include <QPointer>

// A dialog that lives as long as the program and behaves as a modal one
// without a modal loop of its own: shown, it sits centred over its owner
// window and disables it; hidden (by its buttons, Escape or the close box), it
// enables the owner again. Closing only hides it, and the close box keeps
// whatever was edited, so it is not treated as Cancel.
class OwnedDialog : public QDialog {
    Q_OBJECT
public:
    explicit OwnedDialog(QWidget* owner, QWidget* parent = nullptr);

    void setOwnerWindow(QWidget* owner) { m_owner = owner; }
    QWidget* ownerWindow() const { return m_owner; }

protected:
    // Runs each time the program shows the dialog, before it is placed: the
    // dialog takes its snapshot and fills its controls here.
    virtual void aboutToShow() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_owner;
};
